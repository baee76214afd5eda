/*
 * Checks two things. HidePassword masks the value of each Pwd= key of a connection string,
 * whatever its case, and leaves plain names and keys that only end in "pwd=" as they are. The
 * silent operator answers no to a yes/no question and cancels the login dialog.
 */
#include <gtest/gtest.h>

#include "service/operator_prompt.h"

namespace {

TEST(OperatorPromptTest, ThePasswordOfAConnectionStringIsNeverShown) {
  const std::pair<const char*, const char*> cases[] = {
      {"ERP_PROD", "ERP_PROD"},
      {"Driver={PostgreSQL Unicode};Server=h;Pwd=segredo;", "Driver={PostgreSQL Unicode};Server=h;Pwd=***;"},
      {"PWD=segredo", "PWD=***"},
      {"Uid=a; pwd=x;Database=d;Pwd=y", "Uid=a; pwd=***;Database=d;Pwd=***"},
      {"Database=mypwd=1;", "Database=mypwd=1;"},
  };
  for (const auto& [database, shown] : cases) EXPECT_EQ(service::HidePassword(database), shown);
}

TEST(OperatorPromptTest, WithoutAnOperatorTheAnswerIsNoAndTheDialogIsCancelled) {
  const auto prompt = service::MakeSilentOperator();
  EXPECT_FALSE(prompt->AskYesNo("Assistente", "Deseja reconectar?"));
  EXPECT_FALSE(prompt->Login("Assistente de Banco de Dados", {"u", "p", "d"}));
}

}  // namespace
