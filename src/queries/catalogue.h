#pragma once
// The entries of the named query catalogue, by the file that holds them. A new group of the frame's
// own is a function here and one line in Catalogue() (catalogue.cpp); a domain's group is added from
// its registration with AddNamedQueries (named_query.h).
#include <vector>

#include "queries/named_query.h"

namespace queries {

std::vector<NamedQuery> GeneralQueries();    // catalogue.cpp
std::vector<NamedQuery> DashboardQueries();  // dashboard.cpp

}  // namespace queries
