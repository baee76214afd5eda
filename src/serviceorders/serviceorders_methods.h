#pragma once
// The service-order domain: what a technician's device downloads (the services he may work on with
// client, contact, address, equipment, his open appropriations with their hours and the customer's
// signature; the operators who may appropriate service time) and sends back (appropriations, hour
// records, the signature and photos, filed under the ERP's service-image folder).
#include <filesystem>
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

const lists::PagedList& OperadorTecnicaList();

// Registers the two list pairs and SincronizarApropriacao; the settings map the ERP's service-image
// folder, where the signatures are read and the upload writes its images, and `home` is the
// server's folder, which holds Erro_imagem.
void RegisterServiceOrderMethods(rpc::Registry& registry, const files::FileSettings& settings,
                                 const std::filesystem::path& home);

}  // namespace serviceorders
