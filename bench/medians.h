#pragma once

// Medians of repeated runs for the summaries the benchmarks print after their tables. The machines are shared: a
// run disturbed by a neighbour moves a mean, and the fastest run flatters whichever side was lucky; the median of a
// few repetitions (bench/run asks for them) holds still.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench_medians
{

/// The console's report, keeping what the summary needs: per benchmark, the median real time per iteration (in
/// the benchmark's unit) and the median of each counter over its repetitions.
class Reporter : public benchmark::ConsoleReporter
{
public:
    /// Tabular counters, in colour on a terminal.
    Reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
        {
            if (r.error_occurred)
            {
                continue;
            }
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate)
            {
                // With the repetitions shown as aggregates only, the library's own median is all there is.
                if (r.aggregate_name == "median")
                {
                    _medians[name] = ValuesOf(r);
                }
                continue;
            }
            _runs[name].push_back(ValuesOf(r));
        }
        ConsoleReporter::ReportRuns(runs);
    }

    /// The median of `figure` ("time", or a counter's name) over the runs of benchmark `name`; NaN when none ran.
    double Median(const std::string& name, const std::string& figure) const
    {
        if (const auto m = _medians.find(name); m != _medians.end())
        {
            const auto f = m->second.find(figure);
            return f != m->second.end() ? f->second : std::nan("");
        }
        const auto runs = _runs.find(name);
        if (runs == _runs.end())
        {
            return std::nan("");
        }
        std::vector<double> values;
        for (const auto& run : runs->second)
        {
            if (const auto f = run.find(figure); f != run.end())
            {
                values.push_back(f->second);
            }
        }
        if (values.empty())
        {
            return std::nan("");
        }
        std::sort(values.begin(), values.end());
        const size_t mid = values.size() / 2;
        return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
    }

private:
    /// "time" and each counter of one run.
    using Values = std::map<std::string, double>;
    static Values ValuesOf(const Run& r)
    {
        Values f;
        f["time"] = r.GetAdjustedRealTime();
        for (const auto& [key, counter] : r.counters)
        {
            f[key] = counter.value;
        }
        return f;
    }

    std::map<std::string, Values> _medians;
    std::map<std::string, std::vector<Values>> _runs;
};

/// Runs the benchmarks the command line selects through `reporter`; false when an argument is not understood.
inline bool Run(int argc, char** argv, Reporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return false;
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}

} // namespace bench_medians
