#include "BenchRegistry.h"

#include "support/OfflineHome.h"

#include <cstdio>

int main (int argc, char** argv)
{
    // Modes that build the processor start its online services; keep them off the network.
    vornalis_testing::OfflineHome home;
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
