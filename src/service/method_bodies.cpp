/*
 * Fills an RPC registry with every module's method bodies and reports the published methods still
 * without one. RegisterMethodBodies adds the utility methods, then hands the rest to
 * RegisterModuleMethodBodies. A null configuration file gives each module its default settings.
 * MethodsWithoutBodyLine reads the registry afterwards, so it means something only once
 * registration is done.
 */
#include "service/method_bodies.h"

#include "collection/collection_methods.h"
#include "files/file_methods.h"
#include "history/history_methods.h"
#include "lists/access_lists.h"
#include "lists/access_settings.h"
#include "logistics/logistics_methods.h"
#include "orders/orders.h"
#include "purchases/purchases_methods.h"
#include "queries/named_query.h"
#include "restaurant/restaurant_methods.h"
#include "sales/sales_methods.h"
#include "serviceorders/serviceorders_methods.h"
#include "utility/utility_methods.h"
#include "warehouse/warehouse_methods.h"

namespace service {

void RegisterMethodBodies(rpc::Registry& registry, const std::filesystem::path& home, const config::IniFile* file) {
  utility::RegisterUtilityMethods(registry, home);
  RegisterModuleMethodBodies(registry, home, file);
}

void RegisterModuleMethodBodies(rpc::Registry& registry, const std::filesystem::path& home,
                                const config::IniFile* file) {
  orders::RegisterOrderMethods(registry);
  // Access lists take their own settings from the file, or defaults when no file is given.
  lists::RegisterAccessLists(registry,
                             file != nullptr ? lists::AccessListSettingsFrom(*file) : lists::AccessListSettings{});
  sales::RegisterSalesMethods(registry);
  queries::RegisterQueriesMethods(registry);
  history::RegisterHistoryMethods(registry);
  // The folder settings are read once and shared by the file, logistics, purchases, restaurant,
  // collection and service-order modules.
  const files::FileSettings folders = file != nullptr ? files::FileSettingsFrom(*file) : files::FileSettings{};
  files::RegisterFileMethods(registry, home, folders);
  logistics::RegisterLogisticsMethods(registry, folders);
  warehouse::RegisterWarehouseMethods(registry);
  purchases::RegisterPurchasesMethods(registry, folders);
  restaurant::RegisterRestaurantMethods(registry, home, folders);
  collection::RegisterCollectionMethods(registry, folders);
  serviceorders::RegisterServiceOrderMethods(registry, folders, home);
}

std::string MethodsWithoutBodyLine(const rpc::Registry& registry) {
  const std::vector<const rpc::MethodSpec*> missing = registry.MethodsWithoutBody();
  if (missing.empty()) return {};
  // For two missing methods named a and b the line ends "(2): a, b".
  std::string line =
      "Métodos publicados ainda não disponíveis neste servidor (" + std::to_string(missing.size()) + "): ";
  for (std::size_t i = 0; i < missing.size(); ++i) {
    if (i) line += ", ";
    line += missing[i]->name;
  }
  return line;
}

}  // namespace service
