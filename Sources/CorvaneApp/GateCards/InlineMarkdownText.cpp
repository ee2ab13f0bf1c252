#include "CorvaneApp/GateCards/InlineMarkdownText.hpp"

#include <unicode/utf8.h>

#include <QUrl>

#include "CardMarkup/AgentText.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane::InlineMarkdown {

namespace {

bool validUtf8(std::string_view text) {
    const auto length = static_cast<int32_t>(text.size());
    int32_t index = 0;
    while (index < length) {
        UChar32 c = 0;
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), index, length, c);
        if (c < 0) return false;
    }
    return true;
}

Rendered parseAndFormat(std::string_view raw, double size, double scale) {
    Rendered rendered;
    auto runs = parse(raw);
    if (!runs) {
        rendered.text = qs(raw);
        return rendered;
    }
    for (const InlineRun& run : *runs) {
        const QString piece = qs(run.text);
        QTextCharFormat format;
        bool formatted = false;
        if (run.emphasis) {
            format.setFontItalic(true);
            formatted = true;
        }
        if (run.strong) {
            format.setFontWeight(QFont::Bold);
            formatted = true;
        }
        if (run.code) {
            QFont mono = Theme::scaledMonospacedFont(1, QFont::Medium);
            mono.setPixelSize(std::max(1, static_cast<int>(std::lround((size - 0.5) * scale))));
            format.setFont(mono, QTextCharFormat::FontPropertiesAll);
            if (run.emphasis) format.setFontItalic(true);
            if (run.strong) format.setFontWeight(QFont::Bold);
            format.setForeground(Theme::codeText(ColorScheme::dark));
            formatted = true;
        }
        if (run.link) {
            // After the code colour: a code span inside a link text reads as a link.
            format.setForeground(Theme::running());
            format.setFontUnderline(false);
            format.setAnchor(true);
            format.setAnchorHref(qs(*run.link));
            formatted = true;
        }
        if (formatted)
            rendered.formats.append(QTextLayout::FormatRange{static_cast<int>(rendered.text.size()),
                                                             static_cast<int>(piece.size()), format});
        rendered.text += piece;
    }
    return rendered;
}

}  // namespace

Rendered render(std::string_view raw, double size) {
    static FifoMemo<Key, Rendered, KeyHash> memo(256);
    // Agent text is cut and its invisible controls made visible before anything is read or laid
    // out: a text of megabytes would otherwise hold the main thread. A text that is not UTF-8 is
    // still shown as it came, without Markdown; its key starts with a byte no shown text holds.
    const bool readable = validUtf8(raw);
    const std::string shown = shownAgentText(raw);
    Key key{readable ? shown : "\x01" + shown, size, Theme::textScale()};
    return memo.get(key, [&] {
        if (readable) return parseAndFormat(shown, size, key.scale);
        Rendered plain;
        plain.text = qs(shown);
        return plain;
    });
}

bool opensLink(std::string_view target) {
    const QUrl url(qs(target), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

}  // namespace corvane::InlineMarkdown
