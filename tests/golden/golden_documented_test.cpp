// What the calls each domain's page shows on the demo data send the ERP, call by call in the page's
// order (one session, so an upload's effects are what the next call reads).
#include "golden_server.h"

namespace {

using goldentest::DocumentedGoldenCalls;
using DocumentedGolden = goldentest::GoldenTest;

TEST_F(DocumentedGolden, Logistics) {
  LoadDemoData();
  ExpectGoldenCalls(DocumentedGoldenCalls("logistics", "logistics.md"));
}

TEST_F(DocumentedGolden, Warehouse) {
  LoadDemoData();
  ExpectGoldenCalls(DocumentedGoldenCalls("warehouse", "warehouse.md"));
}

TEST_F(DocumentedGolden, Restaurant) {
  LoadDemoData();
  ExpectGoldenCalls(DocumentedGoldenCalls("restaurant", "restaurant.md"));
}

TEST_F(DocumentedGolden, Collection) {
  LoadDemoData();
  ExpectGoldenCalls(DocumentedGoldenCalls("collection", "collection.md"));
}

TEST_F(DocumentedGolden, ServiceOrders) {
  LoadDemoData();
  ExpectGoldenCalls(DocumentedGoldenCalls("serviceorders", "serviceorders.md"));
}

TEST_F(DocumentedGolden, Purchases) {
  LoadDemoData();
  ExpectGoldenCalls(DocumentedGoldenCalls("purchases", "purchases.md"));
}

TEST_F(DocumentedGolden, ProductImages) {
  LoadDemoData();
  ExpectGoldenCalls(DocumentedGoldenCalls("files", "files.md"));
}

TEST_F(DocumentedGolden, NamedQueries) {
  LoadDemoData();
  ExpectGoldenCalls(DocumentedGoldenCalls("queries", "queries.md", "RetornaSelect/"));
}

}  // namespace
