/*
 * Turns a QTextDocument into one RTF string by walking its blocks in order. The head declares the
 * fonts and the link colour that later switches refer to by number. Each block then becomes a
 * group of its own with a list, heading or paragraph layout, and the text of each fragment is
 * escaped before its marks go round it. Nothing is kept between calls.
 */
#include "CorvaneApp/Widgets/Clipboard/RichTextWriter.hpp"

#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <algorithm>
#include <cstdint>

namespace corvane {
namespace {

// \tab, \line and \par end in a space, which a reader swallows as the end of the control word;
// without it a following letter would become part of the word. \\, \{, \} and \~ need none.
void appendEscaped(std::string& out, const QString& text) {
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        switch (unit) {
            case u'\\':
                out += "\\\\";
                break;
            case u'{':
                out += "\\{";
                break;
            case u'}':
                out += "\\}";
                break;
            case u'\t':
                out += "\\tab ";
                break;
            case u'\n':
            case 0x2028:  // a line break inside a paragraph
                out += "\\line ";
                break;
            case 0x2029:
                out += "\\par ";
                break;
            case 0x00A0:
                out += "\\~";
                break;
            default:
                // The remaining control characters, a carriage return among them, are dropped.
                if (unit < 0x20) break;
                if (unit < 0x80) {
                    out += static_cast<char>(unit);
                } else {
                    // A UTF-16 unit as a signed 16-bit number, then the one-character fallback for
                    // readers without Unicode: the Latin-1 letter itself where there is one.
                    out += "\\u" + std::to_string(static_cast<int16_t>(unit));
                    if (unit >= 0xA0 && unit <= 0xFF) {
                        static constexpr char kHex[] = "0123456789abcdef";
                        out += "\\'";
                        out += kHex[unit >> 4];
                        out += kHex[unit & 0x0F];
                    } else {
                        out += "?";
                    }
                }
        }
    }
}

// Either the fixed-pitch flag or a telling family name is enough, since a format can name a code
// font without setting the flag.
bool isCode(const QTextCharFormat& format) {
    if (format.fontFixedPitch()) return true;
    for (const QString& family : format.fontFamilies().toStringList())
        if (family.contains(QStringLiteral("courier"), Qt::CaseInsensitive) ||
            family.contains(QStringLiteral("mono"), Qt::CaseInsensitive))
            return true;
    return false;
}

// A run of text with its marks; `bold` is false inside a heading, which is bold as a whole.
void appendFragment(std::string& out, const QTextFragment& fragment, bool bold) {
    const QTextCharFormat format = fragment.charFormat();
    std::string switches;
    if (bold && format.fontWeight() >= QFont::Bold) switches += "\\b";
    if (format.fontItalic()) switches += "\\i";
    if (isCode(format)) switches += "\\f1";
    std::string text;
    appendEscaped(text, fragment.text());
    if (format.isAnchor() && !format.anchorHref().isEmpty()) {
        std::string target;
        appendEscaped(target, format.anchorHref());
        // A link is a field: the instruction holds the address, the result holds the visible text,
        // underlined and in colour 1 of the table.
        out +=
            "{\\field{\\*\\fldinst{HYPERLINK \"" + target + "\"}}{\\fldrslt{\\ul\\cf1" + switches + " " + text + "}}}";
        return;
    }
    if (switches.empty()) {
        out += text;
        return;
    }
    // The braces end the marks with the run, so the next fragment starts from the block's own
    // look.
    out += "{" + switches + " " + text + "}";
}

// \fs counts half points, so 36 is 18 points; levels from 4 on get 24, the size of body text.
int headingSize(int level) {
    switch (level) {
        case 1:
            return 36;
        case 2:
            return 30;
        case 3:
            return 26;
        default:
            return 24;
    }
}

}  // namespace

std::optional<std::string> richTextOf(const QTextDocument& document) {
    if (document.isEmpty() || document.toPlainText().trimmed().isEmpty()) return std::nullopt;
    std::string out =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
        "{\\fonttbl{\\f0\\fswiss\\fcharset0 Helvetica;}{\\f1\\fmodern\\fcharset0 Courier;}}"
        "{\\colortbl;\\red0\\green0\\blue238;}\n"
        "\\f0\\fs24\n";
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int heading = block.blockFormat().headingLevel();
        out += "{\\pard";
        if (QTextList* list = block.textList()) {
            // In twips: depth 1 gives \li720\fi-360, so the marker hangs at 360 and the text
            // starts at 720; depth 2 moves both by 360.
            const int depth = std::max(1, list->format().indent());
            out += "\\li" + std::to_string(360 * depth + 360) + "\\fi-360 ";
            const bool numbered = list->format().style() == QTextListFormat::ListDecimal;
            out += numbered ? std::to_string(list->itemNumber(block) + 1) + ".\\tab " : "\\bullet\\tab ";
        } else if (heading > 0) {
            out += "\\sb240\\sa120\\b\\fs" + std::to_string(headingSize(heading)) + " ";
        } else {
            out += "\\sa120 ";
        }
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid()) appendFragment(out, it.fragment(), heading == 0);
        out += "\\par}\n";
    }
    out += "}";
    return out;
}

}  // namespace corvane
