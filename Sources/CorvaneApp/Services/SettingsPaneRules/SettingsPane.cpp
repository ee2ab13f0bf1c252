/*
 * Keeps the catalogue of settings panes and of the single settings within them, and ranks those
 * settings against a search query. Two constant tables hold raw values, English titles and search
 * words; the accessors look up a row and translate its title or blurb on the way out. A search
 * walks the anchors in order, drops those the current availability hides, has
 * SettingsSearch::score rate the others and sorts them by score. Panes are found by comparing enum
 * values but anchors by position, so the anchor table must stand in enum order.
 */
#include "CorvaneApp/Services/SettingsPaneRules/SettingsPane.hpp"

#include <algorithm>

#include "SettingsSearch/SettingsSearch.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// One pane's fixed data. The views point at string literals, so a row owns nothing and the table
// can be constexpr.
struct PaneRow {
    SettingsPane pane;
    // The raw value that toString returns and parseSettingsPane accepts. It need not match the
    // enumerator: shelf is "tray" and voice is "dictation", so parsing "shelf" finds nothing.
    std::string_view value;
    // English source text, translated by title() at each call; the row itself never holds a
    // translation.
    std::string_view title;
    // An icon name, handed out as it stands and not passed through l10n::tr.
    std::string_view symbol;
    std::string_view blurb;
};

// Row order carries no meaning for lookups, since both directions scan the table, except that the
// first row doubles as the fallback in row(). Panes that folded() maps elsewhere keep their rows,
// so their raw values still parse and their titles still resolve.
constexpr std::array<PaneRow, 12> kPaneRows{{
    {SettingsPane::general, "general", "General", "gearshape", "Startup, updates and diagnostics"},
    {SettingsPane::appearance, "appearance", "The island", "macwindow", "What it shows, and how it looks"},
    {SettingsPane::widgets, "widgets", "Widgets", "square.grid.2x2", "What the panel shows, and where"},
    {SettingsPane::shelf, "tray", "Shelf", "tray.full", "Shelf and workspace folder"},
    {SettingsPane::clipboard, "clipboard", "Clipboard", "list.clipboard", "History, privacy and hotkey"},
    {SettingsPane::voice, "dictation", "Voice", "waveform", "Dictation and call notes"},
    {SettingsPane::agents, "agents", "Agents", "sparkle", "Connecting, answering and rules"},
    {SettingsPane::policy, "policy", "Rules", "checkmark.shield", "What runs without asking"},
    {SettingsPane::permissions, "permissions", "Permissions", "lock.shield", "What the desktop has allowed"},
    {SettingsPane::about, "about", "About", "info.circle", "Version and links"},
    {SettingsPane::guide, "guide", "Guide", "hand.point.up.left", "Voice, layout and keys"},
    {SettingsPane::privacy, "privacy", "Privacy", "hand.raised", "What the guide looks at"},
}};

// Compares enum values one by one, so a pane's number need not match its place in the table. The
// reference stays valid because the table is constant and has static storage.
const PaneRow& row(SettingsPane pane) {
    for (const auto& entry : kPaneRows)
        if (entry.pane == pane) return entry;
    // A pane without a row is answered with the general row, so the accessors return general's
    // texts rather than fail. A forgotten row therefore shows up as a wrong title, not as an
    // error.
    return kPaneRows.front();
}

// One searchable setting: its raw value, the pane it is found on and the words it answers to. The
// keyword lists are vectors because their lengths differ from row to row, which is why this table
// is built at run time, unlike the pane table.
struct AnchorRow {
    SettingsAnchor anchor;
    std::string_view value;
    // The pane the setting is listed under. The rows name only panes that folded() returns
    // unchanged, so a search hit leads to a pane that stands on its own.
    SettingsPane pane;
    std::string_view title;
    std::vector<std::string_view> keywords;
    // Searched along with keywords, whatever the current language. It may be empty: appLanguage
    // keeps its Spanish words in keywords instead.
    std::vector<std::string_view> spanishKeywords;
};

// Builds the table on the first call and hands out the same one afterwards; the language
// guarantees that concurrent first calls build it once. Rows must follow the order of the
// SettingsAnchor enumerators, because row() uses the enum value as an index. A row put in the
// wrong place gives its neighbours each other's titles, panes and keywords without any error.
// Three permission titles repeat the texts of systemName(PermissionKind) word for word (keyboard
// events, synthetic input, screen and speakers), so change them together.
const std::vector<AnchorRow>& anchorRows() {
    static const std::vector<AnchorRow> rows{
        {SettingsAnchor::launchAtLogin,
         "launchAtLogin",
         SettingsPane::general,
         "Launch at login",
         {"startup", "login", "start", "open"},
         {"inicio", "arrancar", "abrir", "sesion", "encender"}},
        {SettingsAnchor::appLanguage,
         "appLanguage",
         SettingsPane::general,
         "Corvane's language",
         {"language", "spanish", "english", "idioma", "español", "inglés", "translate", "traducir"},
         {}},
        {SettingsAnchor::displays,
         "displays",
         SettingsPane::general,
         "Show on the main display",
         {"display", "monitor", "screen", "external", "main"},
         {"pantalla", "monitor", "externa", "tapa", "principal"}},
        {SettingsAnchor::sounds,
         "sounds",
         SettingsPane::general,
         "Sounds",
         {"sound", "audio", "chime", "alert", "mute", "quiet", "volume"},
         {"sonido", "audio", "aviso", "alerta", "silencio", "volumen"}},
        {SettingsAnchor::updates,
         "updates",
         SettingsPane::general,
         "Check for updates automatically",
         {"update", "version", "new"},
         {"actualizacion", "actualizar", "version", "nuevo"}},
        {SettingsAnchor::crashReports,
         "crashReports",
         SettingsPane::general,
         "Send crash reports",
         {"crash", "report", "sentry", "privacy", "bug", "quit"},
         {"fallo", "error", "informe", "privacidad", "cierre"}},
        {SettingsAnchor::usageCounts,
         "usageCounts",
         SettingsPane::general,
         "Share usage counts",
         {"usage", "counts", "analytics", "statistics", "stats", "tracking", "privacy", "posthog", "share", "data"},
         {"uso", "estadisticas", "analitica", "privacidad", "compartir", "datos"}},
        {SettingsAnchor::diagnostics,
         "diagnostics",
         SettingsPane::general,
         "Health and diagnostics",
         {"log", "report", "debug", "problem", "health"},
         {"registro", "informe", "diagnostico", "problema", "salud"}},
        {SettingsAnchor::surface,
         "surface",
         SettingsPane::appearance,
         "Background",
         {"background", "glass", "dark", "look", "colour", "color"},
         {"fondo", "cristal", "oscuro", "aspecto", "color"}},
        {SettingsAnchor::panelWidth,
         "panelWidth",
         SettingsPane::appearance,
         "How wide the open island is",
         {"width", "size", "wide", "narrow", "notch"},
         {"ancho", "anchura", "tamaño", "estrecho"}},
        {SettingsAnchor::textSize,
         "textSize",
         SettingsPane::appearance,
         "Text size",
         {"font", "bigger", "larger", "smaller", "zoom", "read"},
         {"letra", "fuente", "texto", "grande", "pequeño", "zoom", "leer"}},
        {SettingsAnchor::usageLimits,
         "usageLimits",
         SettingsPane::appearance,
         "Claude usage limits",
         {"usage", "limits", "rate", "hours", "weekly", "agents", "claude"},
         {"uso", "limites", "horas", "semanal", "agentes", "claude"}},
        {SettingsAnchor::batteryPercentage,
         "batteryPercentage",
         SettingsPane::appearance,
         "Battery percentage",
         {"battery", "percent", "top bar"},
         {"bateria", "porcentaje", "barra"}},
        {SettingsAnchor::widgets,
         "widgets",
         SettingsPane::appearance,
         "What shows when it's open",
         {"widget", "media", "music", "spotify", "calendar", "system", "cpu", "memory", "repository", "git", "show",
          "hide"},
         {"widget", "musica", "calendario", "sistema", "memoria", "repositorio", "mostrar", "ocultar"}},
        {SettingsAnchor::reactiveWave,
         "reactiveWave",
         SettingsPane::appearance,
         "Wave follows the audio",
         {"wave", "bars", "audio", "music", "animation"},
         {"onda", "barras", "audio", "musica", "animacion"}},
        {SettingsAnchor::perAppVolume,
         "perAppVolume",
         SettingsPane::appearance,
         "Per-app volume",
         {"volume", "mixer", "sound", "app", "loud", "quiet"},
         {"volumen", "mezclador", "sonido", "app", "alto", "bajo"}},
        {SettingsAnchor::keepAwakeAgents,
         "keepAwakeAgents",
         SettingsPane::appearance,
         "Keep awake while an agent is working",
         {"awake", "sleep", "agent", "claude", "codex", "working", "caffeinate"},
         {"despierto", "reposo", "dormir", "agente", "claude", "codex", "trabajando"}},
        {SettingsAnchor::keepAwakeCutoff,
         "keepAwakeCutoff",
         SettingsPane::appearance,
         "Keep awake: stop on battery",
         {"awake", "sleep", "battery", "caffeinate", "cutoff"},
         {"despierto", "reposo", "dormir", "bateria", "limite"}},
        {SettingsAnchor::keepAwakeScreen,
         "keepAwakeScreen",
         SettingsPane::appearance,
         "Keep awake: let the screen turn off",
         {"awake", "sleep", "screen", "display", "dark"},
         {"despierto", "reposo", "pantalla", "apagar"}},
        {SettingsAnchor::keepAwakeShortcut,
         "keepAwakeShortcut",
         SettingsPane::appearance,
         "Keep awake: keyboard shortcut",
         {"awake", "sleep", "shortcut", "hotkey", "key"},
         {"despierto", "reposo", "atajo", "tecla"}},
        {SettingsAnchor::windowLayouts,
         "windowLayouts",
         SettingsPane::appearance,
         "Drag a window to the island",
         {"notch", "window", "layout", "tile", "tiling", "snap", "half", "third", "split", "resize", "arrange"},
         {"ventana", "ventanas", "mosaico", "mitad", "tercio", "dividir", "organizar", "tamano"}},
        {SettingsAnchor::windowLayoutShortcuts,
         "windowLayoutShortcuts",
         SettingsPane::appearance,
         "Window layouts: keyboard shortcuts",
         {"window", "layout", "tile", "snap", "shortcut", "hotkey", "key"},
         {"ventana", "ventanas", "mosaico", "atajo", "tecla"}},
        {SettingsAnchor::agentsSwitch,
         "agentsSwitch",
         SettingsPane::appearance,
         "AI agents",
         {"agents", "claude", "codex", "developer", "hooks", "connect"},
         {"agentes", "claude", "codex", "desarrollador", "conectar"}},
        {SettingsAnchor::calendars,
         "calendars",
         SettingsPane::appearance,
         "Calendars",
         {"calendar", "events", "meetings"},
         {"calendario", "eventos", "reuniones"}},
        {SettingsAnchor::shelf,
         "shelf",
         SettingsPane::appearance,
         "Shelf",
         {"shelf", "tray", "files", "drop", "folder"},
         {"estante", "bandeja", "archivos", "soltar", "carpeta"}},
        {SettingsAnchor::holdToDictate,
         "holdToDictate",
         SettingsPane::voice,
         "Hold a key to dictate",
         {"dictation", "dictate", "voice", "speech", "talk", "hold", "key"},
         {"dictado", "dictar", "voz", "hablar", "mantener", "tecla"}},
        {SettingsAnchor::microphoneInput,
         "microphoneInput",
         SettingsPane::voice,
         "Microphone",
         {"microphone", "mic", "input", "device", "headset"},
         {"microfono", "entrada", "dispositivo", "auriculares", "cascos"}},
        {SettingsAnchor::language,
         "language",
         SettingsPane::voice,
         "Language",
         {"language", "spanish", "english", "speak"},
         {"idioma", "español", "ingles", "hablar"}},
        {SettingsAnchor::callNotes,
         "callNotes",
         SettingsPane::voice,
         "Call notes",
         {"calls", "meetings", "notes", "transcript", "teams", "facetime", "minutes", "record"},
         {"llamadas", "reuniones", "notas", "transcripcion", "acta", "grabar"}},
        {SettingsAnchor::callLanguages,
         "callLanguages",
         SettingsPane::voice,
         "Language on calls",
         {"language", "calls", "meetings", "notes", "spanish", "english"},
         {"idioma", "llamadas", "reuniones", "notas", "español", "ingles"}},
        {SettingsAnchor::pastCalls,
         "pastCalls",
         SettingsPane::voice,
         "Past calls",
         {"past", "calls", "meetings", "transcript", "history", "open"},
         {"anteriores", "llamadas", "reuniones", "transcripcion", "historial", "abrir"}},
        {SettingsAnchor::notesOnline,
         "notesOnline",
         SettingsPane::voice,
         "Write notes online",
         {"online", "cloud", "internet", "server", "gemini", "better", "notes", "meetings", "calls", "summary"},
         {"online", "nube", "internet", "servidor", "mejores", "notas", "reuniones", "llamadas", "resumen"}},
        {SettingsAnchor::tellVoicesApart,
         "tellVoicesApart",
         SettingsPane::voice,
         "Tell voices apart",
         {"voices", "speakers", "people", "person", "who said", "who spoke", "participants", "diarization", "meetings",
          "calls"},
         {"voces", "personas", "participantes", "quien hablo", "quien dijo", "reuniones", "llamadas"}},
        {SettingsAnchor::knownWords,
         "knownWords",
         SettingsPane::voice,
         "Words to know",
         {"words", "names", "spelling", "vocabulary", "transcript", "meetings", "calls"},
         {"palabras", "nombres", "ortografia", "vocabulario", "transcripcion", "reuniones", "llamadas"}},
        {SettingsAnchor::cleanup,
         "cleanup",
         SettingsPane::voice,
         "Tidy up what I said",
         {"cleanup", "punctuation", "filler", "tidy"},
         {"limpiar", "puntuacion", "muletillas", "ordenar"}},
        {SettingsAnchor::pauseMusic,
         "pauseMusic",
         SettingsPane::voice,
         "Pause music while speaking",
         {"music", "pause", "speaking"},
         {"musica", "pausa", "pausar", "hablar"}},
        {SettingsAnchor::clipboardHistory,
         "clipboardHistory",
         SettingsPane::clipboard,
         "Clipboard history",
         {"clipboard", "history", "copy", "paste"},
         {"portapapeles", "historial", "copiar", "pegar"}},
        {SettingsAnchor::neverRecorded,
         "neverRecorded",
         SettingsPane::clipboard,
         "What it never remembers",
         {"password", "ignore", "private", "skip", "clipboard"},
         {"contraseña", "ignorar", "privado", "omitir", "portapapeles"}},
        {SettingsAnchor::clipboardShortcut,
         "clipboardShortcut",
         SettingsPane::clipboard,
         "Clipboard shortcut",
         {"shortcut", "hotkey", "clipboard", "key"},
         {"atajo", "tecla", "portapapeles"}},
        {SettingsAnchor::autoPaste,
         "autoPaste",
         SettingsPane::clipboard,
         "Paste automatically",
         {"paste", "clipboard"},
         {"pegar", "portapapeles", "automatico"}},
        {SettingsAnchor::gateHotkey,
         "gateHotkey",
         SettingsPane::agents,
         "Answer with a shortcut",
         {"approve", "allow", "shortcut", "hotkey", "request", "key", "answer"},
         {"aprobar", "permitir", "atajo", "solicitud", "tecla", "responder"}},
        {SettingsAnchor::promptSound,
         "promptSound",
         SettingsPane::agents,
         "Play a sound when a request arrives",
         {"sound", "alert", "notification", "request"},
         {"sonido", "aviso", "notificacion", "solicitud"}},
        {SettingsAnchor::usageWarning,
         "usageWarning",
         SettingsPane::agents,
         "Warn near Claude's usage limit",
         {"usage", "limit", "warning", "rate", "weekly", "hours", "reset", "claude"},
         {"uso", "limite", "aviso", "semanal", "horas", "claude"}},
        {SettingsAnchor::givingUp,
         "givingUp",
         SettingsPane::agents,
         "Hand the question back",
         {"timeout", "giving up", "wait"},
         {"tiempo", "espera", "esperar", "devolver"}},
        {SettingsAnchor::rules,
         "rules",
         SettingsPane::agents,
         "Rules",
         {"policy", "rules", "allow", "deny", "block"},
         {"politica", "reglas", "permitir", "denegar", "bloquear"}},
        {SettingsAnchor::permissionCalendar,
         "permissionCalendar",
         SettingsPane::permissions,
         "Calendar access",
         {"calendar", "permission", "privacy"},
         {"calendario", "permiso", "privacidad"}},
        {SettingsAnchor::permissionMicrophone,
         "permissionMicrophone",
         SettingsPane::permissions,
         "Microphone access",
         {"microphone", "mic", "permission", "privacy"},
         {"microfono", "permiso", "privacidad"}},
        {SettingsAnchor::permissionInputMonitoring,
         "permissionInputMonitoring",
         SettingsPane::permissions,
         "Keyboard events (XInput 2)",
         {"keyboard", "keys", "permission", "privacy", "input"},
         {"teclado", "teclas", "permiso", "privacidad", "entrada"}},
        {SettingsAnchor::permissionAccessibility,
         "permissionAccessibility",
         SettingsPane::permissions,
         "Synthetic input (XTest)",
         {"accessibility", "typing", "permission", "privacy"},
         {"accesibilidad", "escribir", "permiso", "privacidad"}},
        {SettingsAnchor::permissionScreenAudio,
         "permissionScreenAudio",
         SettingsPane::permissions,
         "The screen and the speakers' sound (X11, PulseAudio)",
         {"screen recording", "system audio", "other side", "call", "screenshot", "record", "permission", "privacy"},
         {"grabacion de pantalla", "audio del sistema", "otra parte", "llamada", "captura", "grabar", "permiso",
          "privacidad"}},
        {SettingsAnchor::permissionAutomation,
         "permissionAutomation",
         SettingsPane::permissions,
         "Automation",
         {"automation", "apple events", "permission", "spotify", "music"},
         {"automatizacion", "permiso", "spotify", "musica"}},
        {SettingsAnchor::localModel,
         "localModel",
         SettingsPane::voice,
         "Local model address",
         {"model", "llama", "ollama", "local model", "address", "server"},
         {"modelo", "llama", "ollama", "modelo local", "direccion", "servidor"}},
    };
    return rows;
}

// Direct indexing, with no check that the row found really carries the requested anchor. The value
// 3, for example, gives the fourth row, sounds, and toString then answers "sounds".
const AnchorRow& row(SettingsAnchor anchor) {
    const auto& rows = anchorRows();
    auto index = size_t(anchor);
    // The bound check keeps an anchor beyond the table from reading past its end; it gets the
    // launchAtLogin row instead. A negative value becomes a huge size_t and takes the same way
    // out.
    return index < rows.size() ? rows[index] : rows.front();
}

}  // namespace

std::string_view toString(SettingsPane pane) { return row(pane).value; }

// An exact, case-sensitive comparison with the raw values, not the titles: "appearance" is found,
// "The island" is not. Unknown text gives nullopt, unlike row(), which falls back to general, so
// the caller can tell that the value was not recognised.
std::optional<SettingsPane> parseSettingsPane(std::string_view text) {
    for (const auto& entry : kPaneRows)
        if (entry.value == text) return entry.pane;
    return std::nullopt;
}

// Maps a pane that has been merged into another to the pane that now stands for it. The results
// map to themselves, so folding twice is harmless: shelf gives appearance, and appearance stays
// appearance. The raw value changes with it, from "tray" to "appearance".
SettingsPane folded(SettingsPane pane) {
    switch (pane) {
        case SettingsPane::widgets:
        case SettingsPane::shelf:
            return SettingsPane::appearance;
        case SettingsPane::policy:
            return SettingsPane::agents;
        case SettingsPane::about:
        case SettingsPane::guide:
        case SettingsPane::privacy:
            return SettingsPane::general;
        // The six panes not named above stand for themselves. A pane added to the enum lands here
        // too, so one meant to be merged needs its own case.
        default:
            return pane;
    }
}

// Translation happens at each call, so the tables can stay constant while the text follows
// whatever l10n::tr answers at that moment.
std::string title(SettingsPane pane) { return l10n::tr(row(pane).title); }
std::string blurb(SettingsPane pane) { return l10n::tr(row(pane).blurb); }
std::string_view symbol(SettingsPane pane) { return row(pane).symbol; }

// Lists the anchors by casting 0 to 51, which is right only while the enumerators count up from 0
// without gaps. The 52 must equal the number of rows in anchorRows(). With a row added but the
// size left alone, the new setting would parse yet never turn up in a search; with the size raised
// but no row, it would be searched under launchAtLogin's words.
const std::array<SettingsAnchor, 52> kAllSettingsAnchors = [] {
    std::array<SettingsAnchor, 52> all{};
    for (size_t i = 0; i < all.size(); ++i) all[i] = SettingsAnchor(i);
    return all;
}();

std::string_view toString(SettingsAnchor anchor) { return row(anchor).value; }

// Scans the rows and returns the anchor stored in the match, so it does not depend on row order as
// toString does. The two are inverse to each other only while each row stands at its anchor's
// position.
std::optional<SettingsAnchor> parseSettingsAnchor(std::string_view text) {
    for (const auto& entry : anchorRows())
        if (entry.value == text) return entry.anchor;
    return std::nullopt;
}

SettingsPane pane(SettingsAnchor anchor) { return row(anchor).pane; }
std::string title(SettingsAnchor anchor) { return l10n::tr(row(anchor).title); }
// The reference points into the static table, so callers may hold on to it, but the views inside
// are still untranslated literals.
const std::vector<std::string_view>& keywords(SettingsAnchor anchor) { return row(anchor).keywords; }
const std::vector<std::string_view>& spanishKeywords(SettingsAnchor anchor) { return row(anchor).spanishKeywords; }

namespace {

// Tells whether a setting can be offered at present; searchSettings leaves out those for which
// this is false. The anchor keeps its row either way, so title(), pane() and parsing work for
// hidden settings too.
bool isAvailable(SettingsAnchor anchor, const SettingsAvailability& available) {
    switch (anchor) {
        case SettingsAnchor::crashReports:
            return available.crashReportsAvailable;
        case SettingsAnchor::usageCounts:
            return available.usageCountsAvailable;
        // These four depend on call notes being on. The callNotes anchor itself is not among them
        // and falls to the default, so it can still be found while the notes are off.
        case SettingsAnchor::callLanguages:
        case SettingsAnchor::pastCalls:
        case SettingsAnchor::tellVoicesApart:
        case SettingsAnchor::knownWords:
            return available.callNotesOn;
        // Needs both flags: with callNotesOn false the row stays hidden even if notesOnlineOn is
        // true.
        case SettingsAnchor::notesOnline:
            return available.callNotesOn && available.notesOnlineOn;
        case SettingsAnchor::permissionAutomation:
            // Nothing on this desktop asks before players and terminals are reached: no row.
            return false;
        // A new anchor is searchable unless it gets a case of its own above.
        default:
            return true;
    }
}

}  // namespace

// Returns the matching anchors, best first, and an empty list when nothing matches. Titles are
// compared in the current language, while the keywords of both languages always take part. The
// caller's rowTexts add further texts per anchor.
std::vector<SettingsAnchor> searchSettings(std::string_view query, const SettingsAvailability& available,
                                           const SettingsRowTexts& rowTexts) {
    // Stands in for an anchor that has no entry in rowTexts, so a missing entry means no extra
    // texts rather than an error.
    static const std::vector<std::string> kNoTexts;
    std::vector<std::pair<SettingsAnchor, int>> hits;
    for (SettingsAnchor anchor : kAllSettingsAnchors) {
        // Filtering comes before scoring, so a hidden setting cannot appear however well it
        // matches.
        if (!isAvailable(anchor, available)) continue;
        // Built afresh for each anchor, so words from one setting cannot count towards the next.
        // For appLanguage the second loop adds nothing and its eight mixed words are the whole
        // list.
        std::vector<std::string> words;
        for (auto word : keywords(anchor)) words.emplace_back(word);
        for (auto word : spanishKeywords(anchor)) words.emplace_back(word);
        auto texts = rowTexts.find(anchor);
        // The condition tests whether there is a score, not how large it is, so a score of 0 would
        // still count as a hit. The pane's translated title goes in as well: for textSize that is
        // the title of appearance, "The island" in English.
        if (auto points = SettingsSearch::score(query, title(anchor), words, title(pane(anchor)),
                                                texts == rowTexts.end() ? kNoTexts : texts->second))
            hits.emplace_back(anchor, *points);
    }
    // The sort has to be stable so that equal scores keep the anchor order of the loop. If sounds
    // scored 5, updates 9 and crashReports 5, the result would be updates, sounds, crashReports; a
    // plain sort could swap the last two.
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<SettingsAnchor> result;
    result.reserve(hits.size());
    // Scores serve only for the ordering and are dropped here; callers get just the ranked
    // anchors.
    for (const auto& hit : hits) result.push_back(hit.first);
    return result;
}

}  // namespace corvane
