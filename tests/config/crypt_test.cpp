#include <gtest/gtest.h>

#include <set>

#include "config/crypt.h"

namespace {

using config::Crypt;
using config::CryptConversionError;

bool IsUpperHex(const std::string& text) { return text.find_first_not_of("0123456789ABCDEF") == std::string::npos; }

TEST(CryptTest, EncipheredTextIsUpperHexOfLengthTwoPlusTwoPerCharacterAndDeciphersBack) {
  const std::string texts[] = {"CONEXAO",
                               "USUARIO",
                               "PASS",
                               "SERVER",
                               "x",
                               "senha com espaço",
                               "ÁÉÍÓÚ ç ã ÿ",
                               std::string(250, 'k'),
                               "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5432;"};
  for (const std::string& text : texts) {
    const std::string enciphered = Crypt("C", text);
    EXPECT_TRUE(IsUpperHex(enciphered)) << enciphered;
    // Characters, not bytes: "ç" counts once.
    std::size_t characters = 0;
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
    EXPECT_EQ(enciphered.size(), 2 + 2 * characters) << text;
    EXPECT_EQ(Crypt("D", enciphered), text);
  }
}

// The sum is taken modulo 255: a ÿ (255) after an offset of 255 would come back as 0. Every text of
// the cipher's range deciphers to what was enciphered, whatever the draw.
TEST(CryptTest, TextsWithTheLastLatinCharacterAlwaysDecipherBack) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += i % 3 == 0 ? "ÿ" : "aÿ";
  for (int i = 0; i < 500; ++i) ASSERT_EQ(Crypt("D", Crypt("C", text)), text) << i;
}

TEST(CryptTest, EncipheringTwiceDrawsDifferentOffsetsThatBothDecipher) {
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    const std::string enciphered = Crypt("C", "SYSDBA");
    EXPECT_EQ(Crypt("D", enciphered), "SYSDBA");
    seen.insert(enciphered);
  }
  EXPECT_GT(seen.size(), 1u);
}

TEST(CryptTest, DecipheringFollowsTheKeyFromItsFirstCharacterWithTheOffsetChain) {
  // Default key begins "K7": 0x0A ^ 'K' = 'A' (offset 0); 0x7B ^ '7' = 0x4C, minus offset 0x0A = 'B';
  // with offset 0xFF the value wraps: 0x41 <= 0xFF gives 0x41 + 255 - 255.
  EXPECT_EQ(Crypt("D", "000A7B"), "AB");
  EXPECT_EQ(Crypt("D", "FF0A"), "A");
  EXPECT_EQ(Crypt("D", "ff0a"), "A");
}

TEST(CryptTest, ActionsOtherThanUpperCaseCOrDAndEmptyTextGiveEmptyText) {
  EXPECT_EQ(Crypt("c", "x"), "");
  EXPECT_EQ(Crypt("d", "000A"), "");
  EXPECT_EQ(Crypt("X", "x"), "");
  EXPECT_EQ(Crypt("CC", "x"), "");
  EXPECT_EQ(Crypt("C", ""), "");
  EXPECT_EQ(Crypt("D", ""), "");
}

TEST(CryptTest, MalformedTextRaisesAConversionError) {
  for (const char* text : {"AB", "A", "ZZ0A", "00ZZ", "000A7G", "00 A", "-1"})
    EXPECT_THROW(Crypt("D", text), CryptConversionError) << text;
}

TEST(CryptTest, OddLengthsReadALastSingleDigitOnlyWhenItFollowsTheOffset) {
  // Three digits: the loop reads one digit as the first character. Longer odd texts stop before it.
  EXPECT_EQ(Crypt("D", "00A").size(), 1u);
  EXPECT_EQ(Crypt("D", "000A7"), "A");
}

TEST(CryptTest, CharactersAbove255DoNotSurvive) { EXPECT_NE(Crypt("D", Crypt("C", "€")), "€"); }

TEST(CryptTest, TheKeyIsASettingAndATextOnlyDeciphersUnderItsOwnKey) {
  const std::string other(97, 'Z');
  EXPECT_THROW(config::CheckCipherKey(other), std::invalid_argument);
  EXPECT_THROW(config::CheckCipherKey(other + "a"), std::invalid_argument);
  EXPECT_NO_THROW(config::CheckCipherKey(other + "["));
  EXPECT_NO_THROW(config::CheckCipherKey(config::DefaultCipherKey()));

  const std::string key = other + "[";
  const std::string enciphered = Crypt("C", "segredo", key);
  EXPECT_EQ(Crypt("D", enciphered, key), "segredo");
  EXPECT_NE(Crypt("D", enciphered), "segredo");
}

}  // namespace
