#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <vector>

namespace linkbar::bench {

// How long each of `runs` runs of `work` took, in milliseconds, from the shortest to the longest:
// other work on the machine only ever adds time, so the first is the run least disturbed.
// `before` runs ahead of each run and `after` behind it (setting up, cleaning up what a run left
// behind), both outside the timing.
inline std::vector<double> runTimesMs(int runs, const std::function<void()>& work,
                                      const std::function<void()>& before = {},
                                      const std::function<void()>& after = {})
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (before)
            before();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (after)
            after();
    }
    std::sort(times.begin(), times.end());
    return times;
}

} // namespace linkbar::bench
