// Side-by-side timing for the bench programs: both sides of a comparison run in turn, the order
// swapped every round, after one warm-up round; a figure is the median of the per-round ratios.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace bench {

inline double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Seconds one call takes.
inline double Time(const std::function<void()>& work) {
    double start = Now();
    work();
    return Now() - start;
}

// Rounds from NERIX_BENCH_ROUNDS (default 7, at least 3).
inline int Rounds() {
    const char* text = std::getenv("NERIX_BENCH_ROUNDS");
    int rounds = text ? std::atoi(text) : 7;
    return rounds < 3 ? 3 : rounds;
}

struct Result {
    double median = 0, low = 0, high = 0;
    double first = 0, second = 0; // median seconds of each side
};

inline double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline Result Summarise(const std::vector<double>& ratios, const std::vector<double>& a, const std::vector<double>& b) {
    Result r;
    if (ratios.empty())
        return r;
    r.median = Median(ratios);
    r.low = *std::min_element(ratios.begin(), ratios.end());
    r.high = *std::max_element(ratios.begin(), ratios.end());
    r.first = Median(a);
    r.second = Median(b);
    return r;
}

// Ratio of the time of `measured` to the time of `reference`, side by side.
inline Result Compare(const std::function<void()>& measured, const std::function<void()>& reference,
                      int rounds = Rounds()) {
    measured();
    reference();
    std::vector<double> ratios, a, b;
    for (int i = 0; i < rounds; ++i) {
        double ta, tb;
        if (i % 2) {
            tb = Time(reference);
            ta = Time(measured);
        } else {
            ta = Time(measured);
            tb = Time(reference);
        }
        if (tb > 0) {
            ratios.push_back(ta / tb);
            a.push_back(ta);
            b.push_back(tb);
        }
    }
    return Summarise(ratios, a, b);
}

// The same when each side measures itself (it leaves its set-up and clearing out of the time).
inline Result CompareSeconds(const std::function<double()>& measured, const std::function<double()>& reference,
                             int rounds = Rounds()) {
    measured();
    reference();
    std::vector<double> ratios, a, b;
    for (int i = 0; i < rounds; ++i) {
        double ta, tb;
        if (i % 2) {
            tb = reference();
            ta = measured();
        } else {
            ta = measured();
            tb = reference();
        }
        if (tb > 0) {
            ratios.push_back(ta / tb);
            a.push_back(ta);
            b.push_back(tb);
        }
    }
    return Summarise(ratios, a, b);
}

// One figure line, also the row of the summary table: "| B5 | what | sizes | median | min | max
// | goal | met |". Goals: "<= 3" (at most) or ">= 1" (at least) or "" (reported).
inline void Report(const char* figure, const std::string& what, const std::string& sizes, const Result& r,
                   const char* goal) {
    const char* verdict = "reported";
    if (goal && goal[0]) {
        double limit = std::atof(goal + 2);
        bool met = goal[0] == '<' ? r.median <= limit : r.median >= limit;
        verdict = met ? "met" : "NOT met";
    }
    std::printf("| %s | %s | %s | %.3g | %.3g | %.3g | %s | %s |\n", figure, what.c_str(), sizes.c_str(), r.median,
                r.low, r.high, goal && goal[0] ? goal : "-", verdict);
    std::fflush(stdout);
}

// A line that is not a figure (what a side took, in milliseconds).
inline void Note(const std::string& text) {
    std::printf("  %s\n", text.c_str());
    std::fflush(stdout);
}

inline std::string Ms(const Result& r) {
    char text[96];
    std::snprintf(text, sizeof text, "%.3f ms / %.3f ms", r.first * 1000, r.second * 1000);
    return text;
}

} // namespace bench
