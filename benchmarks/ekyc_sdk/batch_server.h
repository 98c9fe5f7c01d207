#pragma once

#include <string>

namespace ekyc_sdk::bench {

// Keeps one shipped model's one-thread interpreter warm and times batches on request, so a
// comparison script can alternate short batches of ours and a peer's on the same core.
// Reads a count per line from standard input, runs that many invokes and answers one JSON
// line: {"runs":N,"ms":wall per run,"cpuMs":processor time per run}. Ends at end of input.
// `model` is a shipped model's short name, or NAME/threads:2 for its two-thread interpreter
// with every thread held on one core (the busy-core case; start it on two cores).
// Returns the process's exit status (2 for an unknown model name).
int serveBatches(const std::string& what);

}  // namespace ekyc_sdk::bench
