#!/usr/bin/env bash
# Three spoken sentences, two voices (slt, awb, slt): one line of the other side, numbered by
# `call-rules voices` from the recogniser's word times and the sentences' own times, is cut where
# the second voice starts and ends; a name given to voice 2 survives renumbering.
# Usage: VoicesFromSpeech.sh <call-rules program>
set -euo pipefail
program=$1
for tool in flite sox soxi pocketsphinx_continuous jq; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/bootstrap installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

say() {  # voice, text, output: 16 kHz mono, its own leading and trailing silence trimmed
  flite -voice "$1" -t "$2" -o raw.wav
  sox raw.wav -r 16000 -c 1 -b 16 "$3" silence 1 0.05 0.5% reverse silence 1 0.05 0.5% reverse
}
say slt "We should ship the new build on Friday morning after the last review of the release notes." a.wav
say awb "I think the release should wait until Monday because the tests are still failing on the server." b.wav
say slt "Then let us plan a short meeting tomorrow to look at the failing tests together." c.wav
sox -n -r 16000 -c 1 -b 16 gap.wav trim 0 0.2
sox a.wav gap.wav b.wav gap.wav c.wav call.wav

a=$(soxi -D a.wav); b=$(soxi -D b.wav); c=$(soxi -D c.wav)
sum() { awk -v x="$1" -v y="$2" 'BEGIN { printf "%.3f", x + y }'; }
b0=$(sum "$a" 0.2); b1=$(sum "$b0" "$b"); c0=$(sum "$b1" 0.2); c1=$(sum "$c0" "$c")

pocketsphinx_continuous -infile call.wav -time yes 2>/dev/null > heard.txt
text=$(head -n 1 heard.txt)
# Word lines "word start end probability"; markers such as <s> and <sil> are no words.
tail -n +2 heard.txt | grep -v '^<' | awk '{w = $1; sub(/\([0-9]+\)$/, "", w); print "word", $2, $3, w}' > script.txt
printf 'span 0 0 %s\nspan 1 %s %s\nspan 0 %s %s\n' "$a" "$b0" "$b1" "$c0" "$c1" >> script.txt

folder="$work/Meetings/16.00 – Review"
mkdir -p "$folder"
jq -n --arg text "$text" --argjson stop "$c1" '{bundleID: "us.zoom.xos", appName: "Zoom",
  startedAt: "2026-12-27T16:00:00Z", endedAt: "2026-12-27T16:01:00Z", languages: ["en-US"],
  segments: [{speaker: "them", start: 0, "end": $stop, text: $text}]}' > "$folder/meeting.json"

fail() { echo "$*" >&2; exit 1; }
near() {  # |a - b| within one word (0.5 s)
  awk -v x="$1" -v y="$2" 'BEGIN { d = x - y; if (d < 0) d = -d; exit !(d <= 0.5) }'
}

"$program" voices --folder="$folder" script.txt
record="$folder/meeting.json"
[ "$(jq -c '[.segments[].person]' "$record")" = "[1,2,1]" ] || fail "persons: $(jq -c '[.segments[].person]' "$record")"
near "$(jq '.segments[1].start' "$record")" "$b0" || fail "second voice starts at $(jq '.segments[1].start' "$record"), not near $b0"
near "$(jq '.segments[1].end' "$record")" "$b1" || fail "second voice ends at $(jq '.segments[1].end' "$record"), not near $b1"
near "$(jq '.segments[2].start' "$record")" "$c0" || fail "third line starts at $(jq '.segments[2].start' "$record"), not near $c0"
# The recogniser misses a word now and then: each piece keeps most of its sentence's words.
jq -r '.segments[0].text' "$record" | grep -q "friday morning" || fail "first piece: $(jq -r '.segments[0].text' "$record")"
jq -r '.segments[1].text' "$record" | grep -q "until monday" || fail "second piece: $(jq -r '.segments[1].text' "$record")"
jq -r '.segments[2].text' "$record" | grep -q "meeting tomorrow" || fail "third piece: $(jq -r '.segments[2].text' "$record")"
labels=$(grep -o '^\*\*[^*]*\*\*' "$folder/Transcript.md" | tr '\n' '|')
[ "$labels" = "**Person 1**|**Person 2**|**Person 1**|" ] || fail "Transcript.md labels: $labels"

jq '.names = [{voice: 2, name: "Ana", isYou: false}]' "$record" > named.json && mv named.json "$record"
"$program" voices --folder="$folder" script.txt
[ "$(jq -c '[.segments[].person]' "$record")" = "[1,2,1]" ] || fail "renumbered persons: $(jq -c '[.segments[].person]' "$record")"
[ "$(jq -c '.names' "$record")" = '[{"isYou":false,"name":"Ana","voice":2}]' ] || fail "names: $(jq -c '.names' "$record")"
people=$("$program" people --folder="$folder" /dev/null)
echo "$people"
grep -qx "line You, Person 1 and Ana" <<<"$people" || fail "people line"
grep -qx "count 3" <<<"$people" || fail "people count"
