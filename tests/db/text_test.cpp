/*
 * Checks the text and SQL helpers through fixed input and output tables: keeping only digits,
 * accent removal by table, point and comma handling, CPF and CNPJ check digits, reading typed
 * amounts, and date literals. Each input is passed through QString::fromUtf8 so accented
 * characters survive. Every failure message carries the input that caused it.
 */
#include "db/SqlHelpers.h"
#include "db/Text.h"

#include <gtest/gtest.h>

struct TextCase {
    const char* in;
    const char* out;
};

TEST(Text, SomenteNumerosKeepsDigitsOrGivesElevenZeros)
{
    // Input with no digits, such as "abc" or "", gives eleven zeros. Input with any digits keeps
    // only them, however few: "7" stays "7".
    const TextCase cases[] = {
        {"123.456.789-09", "12345678909"}, {"12.345.678/0001-95", "12345678000195"},
        {"abc", "00000000000"},            {"", "00000000000"},
        {"7", "7"},                        {" 0 1 ", "01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SomenteNumeros(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(Text, RemoveAcentosFollowsItsTableOnly)
{
    // The fourth and seventh cases show that characters outside the table pass through unchanged.
    // Apostrophe, pipe and hash become spaces.
    const TextCase cases[] = {
        {"D'ÁVILA", "D AVILA"},      {"São João", "Sao Joao"},   {"AÇÃO|#", "ACAO  "},
        {"ý ÿ Å å Æ æ Ý", "ý ÿ Å å Æ æ Ý"}, {"ÀÁÂÃÄ ÈÉÊË ÌÍÎÏ ÒÓÔÕÖ ÙÚÛÜ Ññ", "AAAAA EEEE IIII OOOOO UUUU Nn"},
        {"àáâãä èéêë ìíîï òóôõö ùúûü ç", "aaaaa eeee iiii ooooo uuuu c"}, {"€ 😀 \"x\"", "€ 😀 \"x\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoveAcentos(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(Text, PointsAndCommas)
{
    EXPECT_EQ(VirgulaParaPonto("1.234,56"), "1.234.56");
    // The order matters: removing points first turns "1.234,56" into "1234.56", while converting
    // alone keeps the thousands point.
    EXPECT_EQ(VirgulaParaPonto(RemovePontos("1.234,56")), "1234.56");
    EXPECT_EQ(RemovePontos("..a.b."), "ab");
}

TEST(Text, CpfAndCnpjCheckDigits)
{
    EXPECT_TRUE(cpfValido("529.982.247-25"));
    EXPECT_TRUE(cpfValido("52998224725"));
    EXPECT_FALSE(cpfValido("529.982.247-24"));  // wrong second digit
    EXPECT_FALSE(cpfValido("529.982.247-15"));  // wrong first digit
    EXPECT_FALSE(cpfValido("111.111.111-11"));  // all the same digit
    EXPECT_FALSE(cpfValido(""));
    EXPECT_FALSE(cpfValido("5299822472"));      // ten digits
    EXPECT_FALSE(cpfValido("529x98224725"));
    // Under the usual rule, the first nine digits weighted 10 down to 2 sum to 12, and 12 mod 11 =
    // 1 gives 0. With that 0 added, weights 11 down to 2 sum to 14, and 14 mod 11 = 3 gives 11 − 3
    // = 8.
    EXPECT_TRUE(cpfValido("100.000.001-08"));   // a remainder below 2 gives the digit 0
    EXPECT_FALSE(cpfValido("100.000.001-18"));

    EXPECT_TRUE(cnpjValido("11.222.333/0001-81"));
    EXPECT_TRUE(cnpjValido("11222333000181"));
    EXPECT_FALSE(cnpjValido("11.222.333/0001-82"));
    EXPECT_FALSE(cnpjValido("00.000.000/0000-00"));
    EXPECT_FALSE(cnpjValido("11.222.333/0001"));
}

TEST(SqlHelpers, AmountReadersLetOnlyNumbersThrough)
{
    struct Case {
        const char* typed;
        // std::nullopt means the reader refuses the text; orZero is the fallback reader's result,
        // "0" for any refused text.
        std::optional<QString> brazilian, commaOnly;
        const char* orZero;
    };
    const Case cases[] = {
        {"1.234,56", "1234.56", std::nullopt, "1234.56"},
        {"10,5", "10.5", "10.5", "10.5"},
        {" 7 ", "7", "7", "7"},
        {"-3,25", "-3.25", "-3.25", "-3.25"},
        {",5", "0.5", "0.5", "0.5"},
        {"", std::nullopt, std::nullopt, "0"},
        {"abc", std::nullopt, std::nullopt, "0"},
        {"1;drop table x", std::nullopt, std::nullopt, "0"},
        {"1e5", std::nullopt, std::nullopt, "0"},
        {"1,2,3", std::nullopt, std::nullopt, "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readAmount(c.typed), c.brazilian) << c.typed;
        EXPECT_EQ(readAmountCommaOnly(c.typed), c.commaOnly) << c.typed;
        EXPECT_EQ(readAmountOrZero(c.typed), c.orZero) << c.typed;
    }
}

TEST(SqlHelpers, DateLiteralsAndConversionMessage)
{
    EXPECT_EQ(sqlDate(QDate(2026, 3, 7)), "'20260307'");
    // A valid date becomes quoted yyyyMMdd, and an invalid one becomes unquoted NULL.
    EXPECT_EQ(sqlDate(QDate()), "NULL");
    // The message repeats the typed text whichever value the flag has.
    EXPECT_TRUE(conversionErrorMessage("31/02/20x", true).contains("31/02/20x"));
    EXPECT_TRUE(conversionErrorMessage("12a", false).contains("12a"));
}
