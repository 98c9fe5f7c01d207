#pragma once

#include <string>
#include <string_view>

namespace ekyc::backend {

// The applicant's progress, in the order the steps are completed:
// "" registered, "1" phone confirmed, "2" account number settled, "3-0" step 3 begun,
// "3-1" card front read, "3-2" card back read, "3-3" liveness accepted,
// "4-1" additional information, "4-2" services chosen.
int stepRank(std::string_view code);  // -1 for a code outside that list
bool hasReached(std::string_view current, std::string_view required);
// Progress only moves forward: going back to an earlier screen keeps the later code.
std::string laterStep(const std::string& current, const std::string& reached);
std::string stepName(std::string_view code);

}  // namespace ekyc::backend
