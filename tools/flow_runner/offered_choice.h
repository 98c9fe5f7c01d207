#pragma once

#include "apis/models/response/province_infos.h"

#include <QString>

#include <optional>
#include <vector>

namespace ekyc::flow {

// One entry a picker or a list offers: what it shows and the code it sends.
struct Offered {
  QString name;
  QString code;
};

// The offered entry the answer names, by its name or its code (either exactly, then
// without regard to case). An answer nothing matches takes the first entry on offer, and
// `note` says so ("<what>: "<answer>" is not offered; took "<name>""); an empty answer takes
// the first entry without a note. None when nothing is offered.
std::optional<Offered> pickOffered(const std::vector<Offered>& offered, const QString& answer, const QString& what,
                                   QString* note);

// The entries of the province tree as the pickers list them.
std::vector<Offered> provincesOf(const std::vector<ProvinceInfos>& provinces);
std::vector<Offered> districtsOf(const ProvinceInfos& province);
std::vector<Offered> wardsOf(const DistrictsInfos& district);
std::vector<Offered> branchesOf(const DistrictsInfos& district);

const ProvinceInfos* provinceByCode(const std::vector<ProvinceInfos>& provinces, const QString& code);
const DistrictsInfos* districtByCode(const ProvinceInfos& province, const QString& code);

}  // namespace ekyc::flow
