#pragma once

#include "apis/api_reply.h"

#include <QString>

#include <vector>

namespace ekyc::flow {

// One way a reply differs from the record the module reads it as.
struct ContractDeviation {
  QString endpoint;  // request path without the query, leading slashes dropped
  QString member;    // dotted path into the reply, e.g. "data.vip3[0].account"; empty: the reply itself
  QString problem;   // e.g. "missing", "is a number, not a text"
};

// Checks a reply against the record the module reads for its endpoint: the envelope's
// members present and "status" "SUCCESS" or "FAIL", the strict records' members present,
// every member that is present of its kind, nested records and lists included. The field
// lists are the module's own (src/apis/models). A reply with another status than 200 is
// held to the envelope only, as the module reads no more of it; paths without a record
// (pages, pictures) are not checked. `known` is set to whether the path has a record.
std::vector<ContractDeviation> checkReply(const QString& path, const ApiReply& reply, bool* known = nullptr);

}  // namespace ekyc::flow
