#pragma once
// The entries of the named query catalogue, by the file that holds them. A new group of named
// statements is a function here and one line in Catalogue() (catalogue.cpp).
#include <vector>

#include "queries/named_query.h"

namespace queries {

std::vector<NamedQuery> GeneralQueries();    // catalogue.cpp
std::vector<NamedQuery> DashboardQueries();  // dashboard.cpp

}  // namespace queries
