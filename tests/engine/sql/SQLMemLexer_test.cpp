/*
 * Tests for TSQLMemLexer and the free helpers around it. They cover the tokens, kinds, keyword
 * numbers and positions of one statement, and the errors the lexer raises. They also cover how
 * NextStatement splits a text at semicolons, moving over a statement's tokens, binding parameter
 * values, keyword lookup and hex conversion. Two text rewriters are checked as well:
 * ConvertParamMarkers and CopyParenthesisedText. Most tests go through FirstStatement or
 * AllStatements, which run NextStatement and copy the current command's tokens before the lexer
 * goes away.
 */
#include "engine/sql/SQLMemLexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/EngineTestSupport.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/storage/SQLMemSQLProcessor.h"
#include "vcl/rtl/AnsiStrings.h"
#include "vcl/rtl/Exceptions.h"

namespace {

using Lexer = EngineBlocksTest;

// One expected token of a TokenCase, compared field by field with the lexed TToken.
struct ExpectedToken {
  TTokenType type;
  const char* text;
  Integer reserved;  // NoReservedWord unless a keyword
  // Line and column are 1-based and count from the start of the statement, that is, from just
  // after the last semicolon.
  Integer line;
  Integer column;
};

// Short alias that keeps the case tables narrow; a token that is no keyword carries
// NoReservedWord.
constexpr Integer None = NoReservedWord;

std::string Describe(const TToken& t) {
  return "{kind " + std::to_string(t.TokenType) + " '" + t.Text + "' " + std::to_string(t.LineNum) + ":" +
         std::to_string(t.ColumnNum) + "}";
}

// The tokens of the text's first statement.
std::vector<TToken> FirstStatement(const AnsiString& text, const TSQLMemSQLParams* params = nullptr) {
  // Nothing is lexed at construction; each NextStatement call reads one statement into
  // lexer.Command.
  TSQLMemLexer lexer(text, params);
  // NextStatement is false for an empty text, a text of comments only, or an empty statement, so
  // the result is then an empty vector.
  if (!lexer.NextStatement()) return {};
  // The tokens are copied out so they outlive the lexer.
  return lexer.Command.Tokens;
}

// Every statement of the text up to the end (or up to an empty statement).
std::vector<std::vector<TToken>> AllStatements(const AnsiString& text) {
  // With no parameter list, parameter tokens keep a null ParamValue, as the token test checks.
  TSQLMemLexer lexer(text, nullptr);
  std::vector<std::vector<TToken>> statements;
  while (lexer.NextStatement()) statements.push_back(lexer.Command.Tokens);
  // An error raised by NextStatement propagates out of here, which the error test relies on.
  return statements;
}

// A source text and every token its first statement must give, in order.
struct TokenCase {
  const char* text;
  std::vector<ExpectedToken> tokens;
};

TEST_F(Lexer, TextsGiveTheirTokens) {
  // Worked example for the first case: "select" is at 1:1, six letters and a space put "a" at 1:8,
  // the comma at 1:9 and "b" at 1:11.
  const std::vector<TokenCase> cases = {
      {"select a, b from t",
       {{tktReservedWord, "select", 184, 1, 1}, {tktString, "a", None, 1, 8}, {tktComma, ",", None, 1, 9},
        {tktString, "b", None, 1, 11}, {tktReservedWord, "from", 90, 1, 13}, {tktString, "t", None, 1, 18}}},
      {"SeLeCt absolute", {{tktReservedWord, "SeLeCt", 184, 1, 1}, {tktString, "absolute", None, 1, 8}}},
      // positions: LF starts a line, CR counts nothing, a tab is one column
      {"select\n  a,\r\n\tb",
       {{tktReservedWord, "select", 184, 1, 1}, {tktString, "a", None, 2, 3}, {tktComma, ",", None, 2, 4},
        {tktString, "b", None, 3, 2}}},
      // comments: a line comment joins what surrounds it, a block comment counts its lines and columns
      {"a--note\nb", {{tktString, "ab", None, 1, 1}}},
      {"a /*c*/ b", {{tktString, "a", None, 1, 1}, {tktString, "b", None, 1, 9}}},
      {"/* x\n y */ a -- c\nb", {{tktString, "a", None, 2, 7}, {tktString, "b", None, 3, 1}}},
      {"5--3", {{tktInt, "5", None, 1, 1}}},
      {"a/*;*/b", {{tktString, "ab", None, 1, 1}}},
      // numbers
      {"-5", {{tktString, "-", None, 1, 1}, {tktInt, "5", None, 1, 2}}},
      {"1e-5 1.5e+3 12abc", {{tktFloat, "1e-5", None, 1, 1}, {tktFloat, "1.5e+3", None, 1, 6}, {tktInt, "12abc", None, 1, 13}}},
      {"1+2", {{tktInt, "1", None, 1, 1}, {tktString, "+", None, 1, 2}, {tktInt, "2", None, 1, 3}}},
      {"0x1F $1F 0x1E", {{tktInt, "31", None, 1, 1}, {tktInt, "31", None, 1, 6}, {tktInt, "30", None, 1, 10}}},
      {"$FFFFFFFFFFFFFFFF $0000000000000000001 $", {{tktInt, "-1", None, 1, 1}, {tktInt, "1", None, 1, 19}, {tktInt, "0", None, 1, 40}}},
      {"t.5", {{tktString, "t", None, 1, 1}, {tktFloat, ".5", None, 1, 2}}},
      {"t.f", {{tktString, "t", None, 1, 1}, {tktDot, ".", None, 1, 2}, {tktString, "f", None, 1, 3}}},
      {"1.5.2", {{tktFloat, "1.5.2", None, 1, 1}}},
      // quoted texts: the doubled closer stands for one, other quotes are plain text
      {"'it''s' \"a\"\"b\" `c``d` [e]]f] \"g'h\"",
       {{tktQuotedString, "it's", None, 1, 1}, {tktQuotedString, "a\"b", None, 1, 9}, {tktBackQuotedString, "c`d", None, 1, 16},
        {tktBracketedString, "e]f", None, 1, 23}, {tktQuotedString, "g'h", None, 1, 30}}},
      {"'a\nb;' c", {{tktQuotedString, "a\nb;", None, 1, 1}, {tktString, "c", None, 2, 5}}},
      {"'select'", {{tktQuotedString, "select", None, 1, 1}}},
      {"''", {{tktQuotedString, "", None, 1, 1}}},
      // operators
      {"a != b", {{tktString, "a", None, 1, 1}, {tktString, "!=", None, 1, 3}, {tktString, "b", None, 1, 6}}},
      {"a <> b <= c >= d || e == f",
       {{tktString, "a", None, 1, 1}, {tktString, "<>", None, 1, 3}, {tktString, "b", None, 1, 6}, {tktString, "<=", None, 1, 8},
        {tktString, "c", None, 1, 11}, {tktString, ">=", None, 1, 13}, {tktString, "d", None, 1, 16}, {tktString, "||", None, 1, 18},
        {tktString, "e", None, 1, 21}, {tktString, "==", None, 1, 23}, {tktString, "f", None, 1, 26}}},
      {"a&b n'x' a%b ~a", {{tktString, "a&b", None, 1, 1}, {tktString, "n'x'", None, 1, 5}, {tktString, "a%b", None, 1, 10},
                            {tktString, "~", None, 1, 14}, {tktString, "a", None, 1, 15}}},
      // an operator never swallows the operand written right after it
      {"a<b", {{tktString, "a", None, 1, 1}, {tktString, "<", None, 1, 2}, {tktString, "b", None, 1, 3}}},
      {"x>=5", {{tktString, "x", None, 1, 1}, {tktString, ">=", None, 1, 2}, {tktInt, "5", None, 1, 4}}},
      {"1<<2 a %b", {{tktInt, "1", None, 1, 1}, {tktString, "<<", None, 1, 2}, {tktInt, "2", None, 1, 4}, {tktString, "a", None, 1, 6},
                     {tktString, "%", None, 1, 8}, {tktString, "b", None, 1, 9}}},
      {"(a*b)/c",
       {{tktLeftParenthesis, "(", None, 1, 1}, {tktString, "a", None, 1, 2}, {tktString, "*", None, 1, 3}, {tktString, "b", None, 1, 4},
        {tktRightParenthesis, ")", None, 1, 5}, {tktString, "/", None, 1, 6}, {tktString, "c", None, 1, 7}}},
      {")(", {{tktRightParenthesis, ")", None, 1, 1}, {tktLeftParenthesis, "(", None, 1, 2}}},
      // parameters: the name without ":" and quotes; a digit after ":" is a number
      {"a=:p", {{tktString, "a", None, 1, 1}, {tktString, "=", None, 1, 2}, {tktParameter, "p", None, 1, 3}}},
      {":'my p' :\"q\" :`r`", {{tktParameter, "my p", None, 1, 1}, {tktParameter, "q", None, 1, 9}, {tktParameter, "r", None, 1, 14}}},
      {":1 :select", {{tktInt, ":1", None, 1, 1}, {tktParameter, "select", None, 1, 4}}},
      {"x :", {{tktString, "x", None, 1, 1}, {tktParameter, "", None, 1, 3}}},
  };
  for (const TokenCase& c : cases) {
    // Puts the case's text into every failure reported inside this iteration.
    SCOPED_TRACE(c.text);
    const std::vector<TToken> tokens = FirstStatement(c.text);
    // ASSERT rather than EXPECT, so the loop below never indexes past the shorter vector.
    ASSERT_EQ(tokens.size(), c.tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const TToken& t = tokens[i];
      const ExpectedToken& e = c.tokens[i];
      EXPECT_EQ(t.TokenType, e.type) << i << " " << Describe(t);
      EXPECT_EQ(t.Text, e.text) << i;
      EXPECT_EQ(t.ReservedWord, e.reserved) << i;
      EXPECT_EQ(t.LineNum, e.line) << i;
      EXPECT_EQ(t.ColumnNum, e.column) << i;
      // A ":1" lexes as a number whose text keeps the colon, so IsParameter must hold for it too,
      // not only for tktParameter tokens.
      EXPECT_EQ(t.IsParameter, t.TokenType == tktParameter || t.Text.starts_with(":")) << i;
      // No parameter list was given, so no token may carry a value.
      EXPECT_EQ(t.ParamValue, nullptr) << "no parameter list";
    }
  }
}

// A text whose lexing must raise code with message.
struct ErrorCase {
  const char* text;
  TSQLMemErrorCode code;
  const char* message;  // without the native-error suffix
};

TEST_F(Lexer, ErrorsTellWhereTheyAreFromTheLastSemicolon) {
  // Positions restart at each semicolon. In "select 'a;';  'b" the quoted ';' does not split, the
  // second statement starts after "';'", and two spaces put the unterminated quote at column 3.
  const std::vector<ErrorCase> cases = {
      {"(a))", SQLMemCode::FinishUnexpectedCloseParen,
       "Unexpected symbol ')' found at line 1, column 4"},
      {"((a)", SQLMemCode::FinishMissingCloseParen,
       "Missing symbol ')' at line 1, column 2"},
      {"f(a, (b)\n", SQLMemCode::FinishMissingCloseParen,
       "Missing symbol ')' at line 1, column 6"},
      {"'abc", SQLMemCode::FinishUnterminatedString,
       "Unterminated string at line 1, column 1"},
      {"x [abc", SQLMemCode::FinishUnterminatedString,
       "Unterminated string at line 1, column 3"},
      {"x = :'abc", SQLMemCode::FinishUnterminatedString,
       "Unterminated string at line 1, column 6"},
      {"select 1g", SQLMemCode::ExpressionParserInvalidNumericSymbol,
       "Invalid numeric symbol 'g' at line 1, column 9"},
      {"0X1F", SQLMemCode::ExpressionParserInvalidNumericSymbol,
       "Invalid numeric symbol 'X' at line 1, column 2"},
      {"1_000", SQLMemCode::ExpressionParserInvalidNumericSymbol,
       "Invalid numeric symbol '_' at line 1, column 2"},
      {"x = $11112222333344445", SQLMemCode::ExpressionParserInvalidNumericSymbol,
       "Invalid numeric symbol '11112222333344445' at line 1, column 5"},
      {"x = 0x11112222333344445", SQLMemCode::ExpressionParserInvalidNumericSymbol,
       "Invalid numeric symbol '11112222333344445' at line 1, column 5"},
      // positions restart after each ";"
      {"select 1;\n  ((a)", SQLMemCode::FinishMissingCloseParen,
       "Missing symbol ')' at line 2, column 4"},
      {"select (1);select 2;x\ny)", SQLMemCode::FinishUnexpectedCloseParen,
       "Unexpected symbol ')' found at line 2, column 2"},
      {"select 'a;';  'b", SQLMemCode::FinishUnterminatedString,
       "Unterminated string at line 1, column 3"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The expected message is the case's message plus " - Native error: " and the code's number.
    ExpectEngineError([&] { AllStatements(c.text); }, c.code,
                      AnsiString(c.message) + " - Native error: " + std::to_string(c.code.Value()));
  }
}

TEST_F(Lexer, StatementsEndAtSemicolonsAndAnEmptyOneEndsTheRun) {
  const auto statements = AllStatements("select 1; select 'a;b' ;\nselect 3;");
  // A trailing ';' with nothing after it yields no fourth statement.
  ASSERT_EQ(statements.size(), 3u);
  EXPECT_EQ(statements[1][1].Text, "a;b");
  EXPECT_EQ(statements[2][0].LineNum, 2);

  // ";;" places an empty statement between the two selects.
  TSQLMemLexer lexer("select 1;;select 2", nullptr);
  // Before the first NextStatement there is no current statement, so the number is -1.
  EXPECT_EQ(lexer.StatementNo(), -1);
  ASSERT_TRUE(lexer.NextStatement());
  EXPECT_EQ(lexer.Command.Count(), 2);
  // 9 is the length of "select 1;", so the lexer stands right after the first semicolon.
  EXPECT_EQ(lexer.Position(), 9);
  EXPECT_FALSE(lexer.NextStatement()) << "the empty statement ends the run";
  // The empty statement still counts: it is statement 1, numbered from 0, although NextStatement
  // returned false.
  EXPECT_EQ(lexer.StatementNo(), 1);
  EXPECT_EQ(lexer.Command.Count(), 0);

  // Empty text and text of comments and blanks only yield no statement at all.
  EXPECT_TRUE(AllStatements("").empty());
  EXPECT_TRUE(AllStatements("  -- nothing\n /* at all */ ").empty());
}

TEST_F(Lexer, TokenOperationsWalkTheStatement) {
  TSQLMemLexer lexer("a b c", nullptr);
  ASSERT_TRUE(lexer.NextStatement());
  // The same token variable receives every result, which shows what a failed call leaves in it.
  TToken t;
  ASSERT_TRUE(lexer.GetCurrentToken(t));
  EXPECT_EQ(t.Text, "a");
  ASSERT_TRUE(lexer.PeekNextToken(t));
  EXPECT_EQ(t.Text, "b");
  EXPECT_EQ(lexer.GetTokenIndex(), 0) << "peeking does not move";
  ASSERT_TRUE(lexer.NextToken(t));
  EXPECT_EQ(t.Text, "b");
  ASSERT_TRUE(lexer.NextToken(t));
  EXPECT_EQ(t.Text, "c");
  // Reading past the last token returns false and sets only the kind to tktNone.
  EXPECT_FALSE(lexer.NextToken(t));
  EXPECT_EQ(t.TokenType, tktNone);
  EXPECT_EQ(t.Text, "c") << "a missing token changes only the kind";
  // The index still advances to 3, one past the last token, so GetCurrentToken fails as well.
  EXPECT_EQ(lexer.GetTokenIndex(), 3) << "the index moves past the end all the same";
  EXPECT_FALSE(lexer.GetCurrentToken(t));

  // SetTokenIndex moves the index and returns the token it lands on; a negative index fails.
  ASSERT_TRUE(lexer.SetTokenIndex(1, t));
  EXPECT_EQ(t.Text, "b");
  EXPECT_FALSE(lexer.SetTokenIndex(-1, t));

  // Shrinking the count also resets the index to 0.
  lexer.SetTokenCount(2);
  EXPECT_EQ(lexer.Command.Count(), 2);
  EXPECT_EQ(lexer.GetTokenIndex(), 0);
  // Growing the count pads with empty tokens of kind tktNone.
  lexer.SetTokenCount(4);
  ASSERT_TRUE(lexer.SetTokenIndex(3, t));
  EXPECT_EQ(t.TokenType, tktNone) << "added tokens are empty";
  // A negative count raises ERangeError rather than clearing the list.
  EXPECT_THROW(lexer.SetTokenCount(-1), ERangeError);
}

TEST_F(Lexer, ParametersCarryACopyOfTheirValueWhileTheStatementLasts) {
  TSQLMemSQLParams params;
  // Names are added in mixed case; the statement below spells them differently, so lookup ignores
  // case: ":DAY" finds "Day" and ":'title'" finds "Title".
  params.Add("Day").Value.SetAsInteger(5);
  params.Add("Title").Value.SetAsString("tea");
  TSQLMemLexer lexer("select :DAY, :'title', :day; select :Missing", &params);
  ASSERT_TRUE(lexer.NextStatement());
  const auto& tokens = lexer.Command.Tokens;
  // The six tokens are select, :DAY, comma, :'title', comma and :day.
  ASSERT_EQ(tokens.size(), 6u);
  ASSERT_NE(tokens[1].ParamValue, nullptr);
  // The token keeps the statement's spelling, not the list's.
  EXPECT_EQ(tokens[1].Text, "DAY");
  EXPECT_EQ(tokens[1].ParamValue->GetAsInteger(), 5);
  ASSERT_NE(tokens[3].ParamValue, nullptr);
  EXPECT_EQ(tokens[3].ParamValue->GetAsString(), "tea");
  // tokens[5] is :day, the same parameter as tokens[1], yet it holds a value object of its own.
  EXPECT_NE(tokens[1].ParamValue, tokens[5].ParamValue) << "each token has its own value";

  // Item 1 is "Title", the second one added.
  params.GetItem(1).Value.SetAsString("rum");
  EXPECT_EQ(tokens[3].ParamValue->GetAsString(), "tea") << "a copy, not the list's value";
  EXPECT_NE(tokens[3].ParamValue->Data(), params.GetItem(1).Value.Data());

  // The missing one is found while tokenizing, before any parser sees the statement.
  ExpectEngineError([&] { lexer.NextStatement(); }, SQLMemCode::EndTokenParameterValueNotFound,
                    "Value for parameter 'Missing' not found - Native error: 30358");
}

TEST_F(Lexer, ReservedWordTests) {
  // The tokens are select, x, '', 'a' and null.
  const auto tokens = FirstStatement("select x '' 'a' null");
  ASSERT_EQ(tokens.size(), 5u);
  // 184 is the number the first case table gives "select".
  EXPECT_TRUE(TokenIsReservedWord(tokens[0], 184));
  EXPECT_TRUE(TokenIsReservedWord(tokens[0], NoReservedWord)) << "295 matches any reserved word";
  EXPECT_FALSE(TokenIsReservedWord(tokens[0], 90));
  // Passing NoReservedWord matches any keyword, but a non-keyword such as "x" matches nothing.
  EXPECT_FALSE(TokenIsReservedWord(tokens[1], NoReservedWord));
  EXPECT_TRUE(TokenIsReservedWord(tokens[4], 146));
  EXPECT_TRUE(TokenIsEmptyQuotedString(tokens[2]));
  EXPECT_FALSE(TokenIsEmptyQuotedString(tokens[3]));
  // A back-quoted empty text is not an empty quoted string, because only tktQuotedString counts.
  EXPECT_FALSE(TokenIsEmptyQuotedString(FirstStatement("``")[0])) << "only quoted strings";
}

TEST_F(Lexer, KeywordLookupAgreesWithTheKeywordTable) {
  // Walks every index of the keyword table; each word must map back to its own index.
  for (Integer i = 0; i < SQLKeywordCount; ++i) {
    const AnsiString word = GetReservedWord(i);
    const Integer expected = i == 0 ? None : i;  // ABSOLUTE is never a keyword
    EXPECT_EQ(LookupReservedWord(word), expected) << word;
    // Lookup ignores case, as the lower-cased word must give the same number.
    EXPECT_EQ(LookupReservedWord(AnsiLowerCase(word)), expected) << word;
    // Lexed, every word is one token, except END-EXEC, which the "-" splits.
    const auto tokens = FirstStatement(AnsiLowerCase(word));
    // "end-exec" lexes as END, "-" and EXEC, so only the first token is checked, against END's
    // number.
    if (word == "END-EXEC") {
      ASSERT_EQ(tokens.size(), 3u);
      EXPECT_TRUE(TokenIsReservedWord(tokens[0], FindSQLKeyword("END")));
      continue;
    }
    ASSERT_EQ(tokens.size(), 1u) << word;
    // Index 0 lexes as a plain string, which matches the "SeLeCt absolute" case above.
    EXPECT_EQ(tokens[0].TokenType, i == 0 ? tktString : tktReservedWord) << word;
    EXPECT_EQ(tokens[0].ReservedWord, expected) << word;
  }
  EXPECT_EQ(LookupReservedWord("selectx"), None);
  // Text that merely starts with a keyword, and the empty text, are both no keyword.
  EXPECT_EQ(LookupReservedWord(""), None);
}

// A plain TEST: the hex helpers need no engine fixture.
TEST(LexerHex, DigitsAndValues) {
  const struct {
    const char* text;
    Int64 value;
  } cases[] = {
      {"", 0},
      {"1F", 31},
      {"ff", 255},
      {"7FFFFFFFFFFFFFFF", INT64_MAX},
      {"8000000000000000", INT64_MIN},
      {"00000000FFFFFFFFFFFFFFFF", -1},  // leading zeros are no significant digits
      {"1G", 16},                        // a non-digit counts as 0
  };
  // Digits are read into 64 bits and wrap into two's complement. "8000000000000000" therefore
  // gives INT64_MIN, and "1G" gives 1*16 + 0 = 16.
  for (const auto& c : cases) EXPECT_EQ(HexToInt64(c.text), c.value) << c.text;
  // Sixteen hex digits fill 64 bits, so a 17th significant digit raises instead of wrapping.
  EXPECT_THROW(HexToInt64("10000000000000000"), ERangeError) << "17 significant digits do not fit";
  EXPECT_EQ(HexDigitValue('0'), 0);
  EXPECT_EQ(HexDigitValue('9'), 9);
  EXPECT_EQ(HexDigitValue('a'), 10);
  EXPECT_EQ(HexDigitValue('F'), 15);
  // Any non-hex character is worth 0, which is why "1G" above gives 16.
  EXPECT_EQ(HexDigitValue('g'), 0);
  EXPECT_EQ(HexDigitValue('x'), 0);
}

// A text and what the lexer makes of it.
struct TextCase {
  // The source text handed to ConvertParamMarkers or CopyParenthesisedText.
  const char* text;
  // The exact text expected back, spacing included.
  const char* result;
};

TEST_F(Lexer, ConvertParamMarkersNumbersQuestionMarksAcrossStatements) {
  // Each '?' gets the next number across all statements. A converted text is re-joined token by
  // token with single spaces, and each statement ends with " ; ".
  const TextCase cases[] = {
      {"select * from t where a = ? and b = ?",
       "select * from t where a = :SQLMem_MS_Param0 and b = :SQLMem_MS_Param1 ; "},
      {"select ?; select ?", "select :SQLMem_MS_Param0 ; select :SQLMem_MS_Param1 ; "},
      // a text without markers comes back as it was, comments and layout included
      {"select *\n  from t -- every day\n where a = :p and b = '?'", "select *\n  from t -- every day\n where a = :p and b = '?'"},
      // re-assembled tokens: quotes normalised, closers doubled, numbers in decimal
      {"select [a]]b], 'x''y', `c``d`, :'my p', $1F from t where a=?",
       "select [a]]b] , \"x'y\" , `c``d` , :`my p` , 31 from t where a = :SQLMem_MS_Param0 ; "},
      // the run stops at an empty statement
      {"select ?;; select ?", "select :SQLMem_MS_Param0 ; "},
  };
  for (const TextCase& c : cases) {
    AnsiString result;
    // The result is written whole; a text without markers comes back as given.
    ConvertParamMarkers(c.text, result);
    EXPECT_EQ(result, c.result) << c.text;
  }
}

TEST_F(Lexer, ConvertedTextNamesWhatTheOriginalNamed) {
  AnsiString result;
  // The ten tokens read back are select, a]b, comma, q"r, from, t], where, x, = and the parameter.
  ConvertParamMarkers("select [a]]b], \"q\"\"r\" from [t]]] where x = ?", result);
  const auto tokens = FirstStatement(result);
  ASSERT_EQ(tokens.size(), 10u);
  EXPECT_EQ(tokens[1].TokenType, tktBracketedString);
  EXPECT_EQ(tokens[1].Text, "a]b");
  EXPECT_EQ(tokens[3].Text, "q\"r");
  EXPECT_EQ(tokens[5].Text, "t]");
  EXPECT_EQ(tokens[9].TokenType, tktParameter);
  EXPECT_EQ(tokens[9].Text, "SQLMem_MS_Param0");
}

TEST_F(Lexer, ConvertParamMarkersLetsLexerErrorsThrough) {
  // "old" is there to show that the result is overwritten even when lexing fails.
  AnsiString result = "old";
  // NativeErrorOf gives the code of the error the call raised.
  EXPECT_EQ(NativeErrorOf([&] { ConvertParamMarkers("select ?, 'abc", result); }),
            SQLMemCode::FinishUnterminatedString);
  // The result is set to the input text before lexing fails, so "old" is gone.
  EXPECT_EQ(result, "select ?, 'abc") << "the text, unchanged";
}

// A sub-query is handed on as a text of its own; the nested statement must read the same tokens.
TEST_F(Lexer, ParenthesisedTextReadsBackAsTheSameTokens) {
  const TextCase cases[] = {
      {"(select t.a, [x]].y].b from t)", "select t.a , [x]].y].b from t"},
      {"(select a from t where b = ')(' and c in (1, 2)) rest", "select a from t where b = ')(' and c in ( 1 , 2 )"},
      {"(select a /* ) */ from t)", "select a from t"},
      {"(select `c``d`, 'it''s' from t where x = :p)", "select `c``d` , 'it''s' from t where x = :'p'"},
      // A dot touching a number would make another token of it: 1.5 is a number, 1 . 5 three tokens.
      {"(select 1 . 5, 1.5, t . a, 2 .b from t)", "select 1 . 5 , 1.5 , t.a , 2 .b from t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // After NextStatement the lexer stands on token 0, the opening parenthesis the copy starts
    // from.
    TSQLMemLexer lexer(c.text, nullptr);
    ASSERT_TRUE(lexer.NextStatement());
    // Reads the tokens up to the matching ')' and leaves both parentheses out of the text.
    const TParenthesisedText copy = CopyParenthesisedText(lexer);
    EXPECT_TRUE(copy.Closed);
    EXPECT_EQ(copy.Text, c.result);
    EXPECT_EQ(copy.Last.TokenType, tktRightParenthesis);
    TToken current;
    ASSERT_TRUE(lexer.GetCurrentToken(current));
    // The caller continues parsing from the closing parenthesis.
    EXPECT_EQ(current.TokenType, tktRightParenthesis) << "the lexer stands on the closing parenthesis";

    const std::vector<TToken> original = FirstStatement(c.text);
    const std::vector<TToken> nested = FirstStatement(copy.Text);
    // TokenCount counts only the tokens between the parentheses.
    ASSERT_EQ(nested.size(), static_cast<std::size_t>(copy.TokenCount));
    for (std::size_t i = 0; i < nested.size(); ++i) {
      // original[i + 1] skips the opening '(', so nested token i lines up with original token i +
      // 1.
      EXPECT_EQ(nested[i].TokenType, original[i + 1].TokenType) << Describe(nested[i]);
      EXPECT_EQ(nested[i].Text, original[i + 1].Text) << Describe(nested[i]);
    }
  }

  // The lexer refuses unbalanced texts; a statement cut short by a rewriter can still end first.
  TSQLMemLexer unclosed("(select a from t)", nullptr);
  ASSERT_TRUE(unclosed.NextStatement());
  // Cuts "( select a from t )" to its first five tokens, which drops the closing ')'.
  unclosed.SetTokenCount(5);
  const TParenthesisedText copy = CopyParenthesisedText(unclosed);
  EXPECT_FALSE(copy.Closed);
  // Four tokens lie after the '(' before the statement ends.
  EXPECT_EQ(copy.TokenCount, 4);
  EXPECT_EQ(copy.Last.Text, "t") << "the last token, for the error's position";
}

}  // namespace
