#pragma once
// The soak mode of the benchmark binary (`cashvan_bench --soak [LEVELS]`).

namespace cv::bench {

// Plays `levels` levels in this process and prints a short report; 0 when every level ended on a result
// screen, no unexplained error line was logged and resident memory grew by at most maxGrowthMB after the
// first ten levels.
int RunSoak(long levels, double maxGrowthMB);

} // namespace cv::bench
