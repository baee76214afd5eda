#pragma once
// The service-order domain: what a technician's device downloads (the services he may work on with
// client, contact, address, equipment, his open appropriations with their hours and the customer's
// signature; the operators who may appropriate service time) and sends back (appropriations, hour
// records, the signature and photos, filed under the ERP's service-image folder).
#include <filesystem>
#include <string>
#include <vector>

#include "files/erp_paths.h"
#include "lists/paged_list.h"

namespace rpc {
class Registry;
}  // namespace rpc

namespace serviceorders {

// The service-order list's statement after its head, up to its key filter; its named values are
// vCd_Operador, vCdOrdemServico, the operator's AO_MOBILE_TODAS_ORDENS and the parameters
// TRABALHA_APROPRIACAO_STATUS and PAR_APROVADO_COT.
std::vector<lists::Fragment> OrdemServicoBody();

// The service-order list without its per-row work (the body of GetListaOrdemServico adds it with the
// call's queries), and the per-row statements: the equipment of the row's quotation (the first row
// the database gives of the patrimony items informed for it and its telephony equipment), the
// technician's appropriations of the row's service that are neither closed nor ended, and an
// appropriation's hour records.
const lists::PagedList& OrdemServicoList();
std::string EquipmentStatement(const std::string& cliente, const std::string& cotacao);
std::string AppropriationsStatement(const std::string& nreg, const std::string& operador);
std::string HoursStatement(const std::string& apropriacao);

const lists::PagedList& OperadorTecnicaList();

// Registers the two list pairs and SincronizarApropriacao; the settings map the ERP's service-image
// folder, where the signatures are read and the upload writes its images, and `home` is the
// server's folder, which holds Erro_imagem.
void RegisterServiceOrderMethods(rpc::Registry& registry, const files::FileSettings& settings,
                                 const std::filesystem::path& home);

}  // namespace serviceorders
