// The purchases domain's registration.
#include "purchases/purchases_methods.h"

#include <memory>

namespace purchases {

void RegisterPurchaseUpload(rpc::Registry& registry);
void RegisterPhotoUpload(rpc::Registry& registry, std::shared_ptr<const files::PathMap> paths);

void RegisterPurchasesMethods(rpc::Registry& registry, const files::FileSettings& settings) {
  RegisterPurchaseUpload(registry);
  // The photo upload gets its own read-only PathMap built from settings.folders and held by a
  // shared pointer, so it does not need settings to outlive this call.
  RegisterPhotoUpload(registry, std::make_shared<const files::PathMap>(settings.folders));
}

}  // namespace purchases
