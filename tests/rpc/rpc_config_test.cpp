// The listeners' settings from the configuration file.
#include <gtest/gtest.h>

#include "config/crypt.h"
#include "config/ini_file.h"
#include "rpc/rpc_config.h"

namespace {

TEST(RpcConfig, KeepsTheDefaultsWithoutASection) {
  rpc::RpcSettings settings;
  rpc::ApplyRpcSection(config::IniFile::FromText("[SINCRONISMO]\nPORTA_SINCRONISMO=211\n"), settings);
  EXPECT_EQ(settings.bindAddress, "0.0.0.0");
  EXPECT_EQ(settings.maxBodyBytes, 64u << 20);
  EXPECT_EQ(settings.sessionTimeout, std::chrono::minutes(20));
  EXPECT_EQ(settings.databaseWaitTimeout, std::chrono::seconds(10));
  EXPECT_FALSE(settings.authRequired());
  EXPECT_FALSE(settings.tlsEnabled());
  EXPECT_EQ(settings.instance, "");
  EXPECT_TRUE(settings.trustedProxies.empty());
}

TEST(RpcConfig, ReadsEverySettingAndDeciphersTheCredentials) {
  const std::string text =
      "[RPC]\nENDERECO=127.0.0.1\nCONTEXTO_DS=sync\nCONTEXTO_REST=api\nMAX_BYTES_REQUISICAO=2048\n"
      "MAX_BYTES_CABECALHO=4096\nTEMPO_CONEXAO_OCIOSA=30\nTEMPO_SESSAO=5\nMAX_SESSOES=7\n"
      "THREADS_REDE=3\nTHREADS_TRABALHO=9\nTEMPO_ENCERRAMENTO=4\nTEMPO_ESPERA_CONEXAO=0\n"
      "INSTANCIA=app-2\nBALANCEADORES=10.0.0.5, ::FFFF:10.0.0.6,\n" +
      config::Crypt("C", "USUARIO") + "=" + config::Crypt("C", "movel") + "\n" + config::Crypt("C", "SENHA") + "=" +
      config::Crypt("C", "s3nh@") + "\nCERTIFICADO_TLS=/etc/x/cert.pem\nCHAVE_TLS=/etc/x/key.pem\n";
  rpc::RpcSettings s;
  rpc::ApplyRpcSection(config::IniFile::FromText(text), s);
  EXPECT_EQ(s.bindAddress, "127.0.0.1");
  EXPECT_EQ(s.dsContext, "sync");
  EXPECT_EQ(s.restContext, "api");
  EXPECT_EQ(s.maxBodyBytes, 2048u);
  EXPECT_EQ(s.maxHeaderBytes, 4096u);
  EXPECT_EQ(s.idleConnectionTimeout, std::chrono::seconds(30));
  EXPECT_EQ(s.sessionTimeout, std::chrono::minutes(5));
  EXPECT_EQ(s.maxSessions, 7u);
  EXPECT_EQ(s.ioThreads, 3u);
  EXPECT_EQ(s.workerThreads, 9u);
  EXPECT_EQ(s.drainTimeout, std::chrono::seconds(4));
  EXPECT_EQ(s.databaseWaitTimeout, std::chrono::seconds(0));
  EXPECT_EQ(s.instance, "app-2");
  EXPECT_EQ(s.trustedProxies, (std::vector<std::string>{"10.0.0.5", "::ffff:10.0.0.6"}));
  EXPECT_EQ(s.user, "movel");
  EXPECT_EQ(s.password, "s3nh@");
  EXPECT_TRUE(s.tlsEnabled());
}

TEST(RpcConfig, RefusesMalformedValuesNamingTheKey) {
  for (const char* bad :
       {"[RPC]\nMAX_SESSOES=muitas\n", "[RPC]\nMAX_SESSOES=0\n", "[RPC]\nTEMPO_SESSAO=-1\n",
        "[RPC]\nMAX_BYTES_REQUISICAO=12abc\n", "[RPC]\nUSUARIO=XYZ\n", "[RPC]\nCERTIFICADO_TLS=/c.pem\n",
        "[RPC]\nINSTANCIA=a.b\n", "[RPC]\nINSTANCIA=nome-longo-demais-1\n", "[RPC]\nINSTANCIA=sul 2\n",
        "[RPC]\nBALANCEADORES=10.0.0.5,balanceador\n", "[RPC]\nBALANCEADORES=10.0.0.0/24\n"}) {
    rpc::RpcSettings s;
    try {
      rpc::ApplyRpcSection(config::IniFile::FromText(bad), s);
      ADD_FAILURE() << "accepted " << bad;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("[RPC]"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
