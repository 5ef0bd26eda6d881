#pragma once
// Character classes of the formula tokenizer, fixed by our own table so that
// results never depend on the machine's locale.

namespace tq {

// '0'..'9', the superscript digits U+00B2, U+00B3, U+00B9, and every Unicode
// decimal digit above U+00FF.
bool IsDigitChar(char16_t c);
// Latin letters, the Latin-1 letters U+00C0..U+00FF except U+00D7 and U+00F7
// (U+00AA, U+00B5 and U+00BA are not letters), and every Unicode letter above
// U+00FF (Greek and Cyrillic included).
bool IsLetterChar(char16_t c);

}  // namespace tq
