// The codec promises that nothing invisible or treated specially by a text
// layout reaches the editor; this holds it to Qt's idea of such characters.
#include <gtest/gtest.h>

#include <QChar>
#include <string>

#include "cp932.h"

namespace tavlo::platform {
namespace {

constexpr int kByteValues = 256;

// Characters a text layout hides, draws as a break, or that a document
// treats as structure. LF is the byte model's to split at.
bool treatedSpeciallyByLayout(char16_t c)
{
    if (c == u'\t' || c == u'\n') {
        return false;
    }
    switch (QChar(c).category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return c == QChar::ObjectReplacementCharacter || c == 0xFDD0 || c == 0xFDD1;
    }
}

// Every pair of bytes, which also decodes every byte that starts no pair.
TEST(Cp932Layout, NothingDecodedIsHiddenOrActedOnByTheLayout)
{
    for (int lead = 0; lead < kByteValues; ++lead) {
        for (int trail = 0; trail < kByteValues; ++trail) {
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            for (const char16_t c : cp932::decode(bytes)) {
                ASSERT_FALSE(treatedSpeciallyByLayout(c)) << lead << ' ' << trail;
            }
        }
    }
}

}  // namespace
}  // namespace tavlo::platform
