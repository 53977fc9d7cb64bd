#include "BenchRegistry.h"

#include <cstdio>

int main (int argc, char** argv)
{
    auto& modes = bench::modes();
    if (argc < 2 || modes.find (argv[1]) == modes.end())
    {
        std::printf ("usage: vornalis-bench MODE\nmodes:");
        for (auto& [name, mode] : modes)
            std::printf (" %s", name.c_str());
        std::printf ("\n");
        return argc < 2 ? 0 : 2;
    }
    return modes[argv[1]]();
}
