#!/usr/bin/env bash
# A call's words and notes page through the real peers: flite speaks, pocketsphinx hears, the
# transcript gate keeps what a transcript should keep; a call folder's notes page is written and
# saved through the store (English and Spanish notes), voices are named, and misheard words are
# answered, each checked on the files with grep, cmp, jq and hexdump.
# Usage: NotesFromSpeech.sh <call-rules program>
set -euo pipefail
program=$1
for tool in flite sox pocketsphinx_continuous jq hexdump cmp; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/bootstrap installs it)" >&2; exit 1; }
done
T=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$T"' EXIT
cd "$T"
fail() { echo "$*" >&2; exit 1; }
# The lines of one level-2 section of a page, its heading included; and the page without it.
section() { awk -v h="$1" '$0 == h { on = 1; print; next } /^## / { on = 0 } on' "$2"; }
without() { awk -v h="$1" '$0 == h { on = 1; next } /^## / { on = 0 } !on' "$2"; }

heard() {  # voice, sentence: what the recogniser hears of flite saying it at 16 kHz
  flite -voice "$1" -t "$2" -o raw.wav
  sox raw.wav -r 16000 -c 1 -b 16 said.wav
  pocketsphinx_continuous -infile said.wav 2>/dev/null | head -n 1
}

# Most words of `said` heard, in order (about one word in ten is misheard).
mostly() {
  local said=$1 got=$2 found=0 total=0 rest=" $2 "
  for word in $said; do
    total=$((total + 1))
    case "$rest" in *" $word "*) found=$((found + 1)); rest=${rest#*" $word "}; rest=" $rest" ;; esac
  done
  [ $((found * 10)) -ge $((total * 8)) ] || fail "only $found of $total words of '$said' in '$got'"
}

# --- The gate, on real speech.
closing=$(heard slt "Thank you for watching")
[ -n "$closing" ] || fail "the recogniser heard nothing of the closing line"
kept=$(printf '%s\n' "$closing" | "$program" kept --locale=en_US)
[ -z "$kept" ] || fail "a stock closing line was kept: $kept"

stammer=$(heard rms "please please please call me back")
case " $stammer " in *" please please please "*) ;; *) fail "the repeat was not heard three times: $stammer" ;; esac
kept=$(printf '%s\n' "$stammer" | "$program" kept --locale=en_US)
[ "$(grep -o -i please <<<"$kept" | wc -l)" -eq 1 ] || fail "the repeat was not said once: $kept"
mostly "please call me back" "$(tr 'A-Z' 'a-z' <<<"$kept")"

plain="the meeting starts at nine tomorrow morning"
ordinary=$(heard slt "$plain")
kept=$(printf '%s\n' "$ordinary" | "$program" kept --locale=en_US)
[[ $kept =~ ^[A-Z] ]] || fail "no capital first letter: $kept"
mostly "$plain" "$(tr 'A-Z' 'a-z' <<<"$kept")"

# --- The notes page of a call folder under the workspace.
export CORVANE_WORKSPACE=$T/w HOME=$T/home
folder="$CORVANE_WORKSPACE/Meetings/2026-12-27 16.00 Launch"
mkdir -p "$folder" "$HOME"
jq -n '{bundleID: "us.zoom.xos", appName: "Zoom",
  startedAt: "2026-12-27T16:00:00Z", endedAt: "2026-12-27T16:30:00Z", languages: ["en-US"],
  jots: [{at: 60, text: "ask about mail chimp"}], marks: [120],
  segments: [
    {speaker: "me", start: 0, "end": 5, text: "hello everyone, shall we start with the launch"},
    {speaker: "them", start: 6, "end": 12, text: "yes I will set up mail chimp for the launch", person: 2},
    {speaker: "them", start: 13, "end": 20, text: "and I will book the venue in zan zibar", person: 3},
    {speaker: "me", start: 21, "end": 30, text: "great, then we launch on Friday"}]}' > "$folder/meeting.json"

cat > english.json <<'JSON'
{"title": "Launch plan",
 "summary": "The team planned the launch. Person 2 sets up mail chimp.",
 "todos": [{"text": "Set up mail chimp", "owner": "Person 2", "sources": [2], "at": 6},
           {"text": "Book the venue", "owner": "Person 3, You", "sources": [3], "at": 13}],
 "decisions": [{"text": "Launch on Friday", "sources": [4], "at": 21}],
 "questions": [{"text": "Who writes the press note?", "sources": [4]}],
 "keyPoints": [{"text": "The launch is on Friday", "sources": [4]}],
 "topics": [{"title": "Launch date", "gist": "When to launch.",
             "points": [{"text": "Friday it is", "decided": true, "sources": [4]},
                        {"text": "Person 2 asked about a later date", "sources": [2]}]}],
 "words": [{"best": "Mailchimp", "heard": ["mail chimp"], "sources": [2]},
           {"best": "Zanzibar", "heard": ["zan zibar"], "sources": [3]}],
 "unwritten": [[300, 420]]}
JSON
"$program" notes-page --folder="$folder" --notes=english.json >/dev/null
notes="$folder/Notes.md"
written="$folder/.Notes as written.md"
[ "$(head -c 9 "$notes")" = "# Notes: " ] || fail "Notes.md does not begin with '# Notes: '"
[ "$(tail -c 1 "$notes" | hexdump -e '1/1 "%02x"')" = "0a" ] || fail "Notes.md does not end in a line feed"
[ "$(tail -c 2 "$notes" | hexdump -e '2/1 "%02x"')" != "0a0a" ] || fail "Notes.md ends in more than one line feed"
headings=$(grep '^## ' "$notes" | tr '\n' '|')
expected="## Summary|## Your notes|## Check these words|## To-dos|## Decisions|## Topics|## Open questions|## Key points|"
[ "$headings" = "$expected" ] || fail "headings: $headings"
hexdump -v -e '1/1 "%02x "' "$notes" | grep -q "e2 9c 93 20 46 72 69 64 61 79" || fail "no check mark before the decided point"
grep -q $'\u2713 Friday it is' "$notes" || fail "the decided point is not marked"
grep -q "^_Couldn't write notes for 5:00" "$notes" || fail "no unwritten stretch line"

# --- The same notes in Spanish prose: the headings follow, the fixed lines stay English.
spanish_folder="$CORVANE_WORKSPACE/Meetings/2026-12-27 17.00 Lanzamiento"
mkdir -p "$spanish_folder"
jq '.startedAt = "2026-12-27T17:00:00Z" | .endedAt = "2026-12-27T17:30:00Z"' "$folder/meeting.json" \
  > "$spanish_folder/meeting.json"
cat > spanish.json <<'JSON'
{"title": "Plan de lanzamiento",
 "summary": "El equipo preparó el lanzamiento del nuevo producto y repasó con calma todas las tareas que quedan pendientes antes de la fecha elegida. Persona 2 se encarga de preparar la campaña de correo para los clientes y de revisar los textos con el equipo de ventas.",
 "todos": [{"text": "Preparar la campaña de correo para todos los clientes de la empresa", "owner": "Persona 2", "sources": [2]}],
 "topics": [{"title": "Fecha del lanzamiento", "gist": "Cuándo lanzar el producto nuevo al mercado.",
             "points": [{"text": "Se lanza el viernes por la mañana, después de la reunión semanal", "decided": true, "sources": [4]}]}],
 "unwritten": [[300, 420]]}
JSON
"$program" notes-page --folder="$spanish_folder" --notes=spanish.json >/dev/null
es="$spanish_folder/Notes.md"
for heading in "## Resumen" "## Tareas" "## Temas"; do
  grep -qx "$heading" "$es" || fail "the Spanish page lacks $heading: $(grep '^## ' "$es" | tr '\n' '|')"
done
head -n 1 "$es" | grep -q '^# Notes: ' || fail "the Spanish title line is not English: $(head -n 1 "$es")"
[ "$(sed -n 3p "$es")" = "$(sed -n 3p "$notes" | sed 's/16:00/17:00/; s/16:30/17:30/')" ] \
  || fail "the Spanish date line is not the English one: $(sed -n 3p "$es")"
for line in "$(grep '5:00' "$notes")" "$(tail -n 1 "$notes")"; do
  grep -qxF "$line" "$es" || fail "the Spanish page lacks the English line: $line"
done

# --- Names: the shown page takes the name wherever the written page has the label.
cp "$written" written.before
"$program" names --folder="$folder" --voice=2 --name="Ana Pérez" >/dev/null
cmp -s "$written" written.before || fail ".Notes as written.md changed"
grep -q "Person 2" "$written" || fail "the written page lost its label"
! grep -q "Person 2" "$notes" || fail "Notes.md still has the label"
[ "$(grep -c 'Person 2' "$written")" -le "$(grep -c 'Ana Pérez' "$notes")" ] || fail "not every label was named"
[ "$(sed 's/Person 2/Ana Pérez/g' "$written")" = "$(cat "$notes")" ] || fail "Notes.md differs beyond the name"
"$program" names --folder="$folder" --voice=2 --name="Bea" >/dev/null
! grep -q "Ana Pérez" "$notes" || fail "a later name did not start from the written page"
[ "$(sed 's/Person 2/Bea/g' "$written")" = "$(cat "$notes")" ] || fail "the second name was not put in"

# --- Words: the answered spelling enters the call; its line leaves the section.
yours_before=$(section "## Your notes" "$notes")
"$program" word --folder="$folder" --best=Mailchimp --heard="mail chimp" --use=yes >/dev/null
jq -r '.segments[].text, (.shadow // [])[].segment.text' "$folder/meeting.json" | grep -q "Mailchimp" \
  || fail "meeting.json lacks the answered spelling"
! jq -r '.segments[].text' "$folder/meeting.json" | grep -q "mail chimp" || fail "meeting.json kept the heard form"
grep -q "Mailchimp" "$folder/Transcript.md" || fail "Transcript.md lacks the answered spelling"
! grep -q '^- \*\*Mailchimp\*\*' "$notes" || fail "the answered word is still listed"
grep -q '^## Check these words' "$notes" || fail "the section went with a word still in it"
[ "$(section "## Your notes" "$notes")" = "$yours_before" ] || fail "Your notes changed"
grep -qx -- "- ask about mail chimp · 1:00" "$notes" || fail "the jotted note was rewritten"
grep -q "Set up Mailchimp" "$notes" || fail "the to-do was not rewritten"

cp "$notes" notes.before
"$program" word --folder="$folder" --best=Zanzibar --heard="zan zibar" --use=no >/dev/null
! grep -q '^## Check these words' "$notes" || fail "the emptied section kept its heading"
jq -r '.segments[].text' "$folder/meeting.json" | grep -q "zan zibar" || fail "an unused answer changed meeting.json"
# With use off, only the words section changed.
[ "$(without "## Check these words" notes.before)" = "$(cat "$notes")" ] \
  || fail "an unused answer changed more than the words section"
echo "notes from speech: gate, page, Spanish page, names and words checked"
