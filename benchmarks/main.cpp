// Benchmark entry: JUCE initialised headless, as the tests do. Each benchmark named after a
// witness ("BM_Temoin/<args>") is also reported as a ratio to the witness of the same arguments.
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace
{
// Prints, after the usual table, every run's time as a ratio to the witness at the same block size.
class RapportAuTemoin : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& r : runs)
        {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0)
                continue;
            const double t = r.GetAdjustedRealTime();
            auto [it, nouveau] = temps.emplace (r.benchmark_name(), t);
            if (! nouveau)
                it->second = std::min (it->second, t);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf ("\nratio to the witness, separate runs (same block size, lower is better; the \"rapport\"\n"
                     "counters above come from alternating runs and hold better on a busy machine):\n");
        for (const auto& [nom, t] : temps)
        {
            const auto barre = nom.find ('/');
            if (barre == std::string::npos || nom.rfind ("BM_ProcessBlock", 0) != 0)
                continue;
            const auto temoin = temps.find ("BM_Temoin" + nom.substr (barre));
            if (temoin != temps.end() && temoin->second > 0.0)
                std::printf ("  %-32s %.2f\n", nom.c_str(), t / temoin->second);
        }
    }

private:
    std::map<std::string, double> temps;
};
} // namespace

int main (int argc, char** argv)
{
    // Keep the instance network away from any real leader.
    if (std::getenv ("MORVELL_PORT_ESSAI") == nullptr)
        ::setenv ("MORVELL_PORT_ESSAI", "61234", 1);
    // Headless, as the tests: with DISPLAY unset JUCE would open ":0.0", perhaps another process's display.
    if (std::getenv ("DISPLAY") == nullptr)
        ::setenv ("DISPLAY", "none", 1);
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    RapportAuTemoin rapport;
    benchmark::RunSpecifiedBenchmarks (&rapport);
    benchmark::Shutdown();
    return 0;
}
