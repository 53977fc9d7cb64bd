#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Benchmark modes register themselves by name; main() runs the one asked for.
namespace bench
{
    using Mode = std::function<int()>;

    inline std::map<std::string, Mode>& modes()
    {
        static std::map<std::string, Mode> registry;
        return registry;
    }

    struct Registrar
    {
        Registrar (const std::string& name, Mode mode) { modes()[name] = std::move (mode); }
    };

    // Median wall time of one call, in seconds.
    template <typename Fn> double medianSeconds (Fn&& fn, int repetitions)
    {
        std::vector<double> times;
        times.reserve ((size_t) repetitions);
        for (int i = 0; i < repetitions; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            fn();
            times.push_back (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        }
        std::nth_element (times.begin(), times.begin() + (long) times.size() / 2, times.end());
        return times[times.size() / 2];
    }
} // namespace bench
