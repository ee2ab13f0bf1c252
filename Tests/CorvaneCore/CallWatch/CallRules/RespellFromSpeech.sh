#!/usr/bin/env bash
# Real speech through known words: flite says a sentence naming a product written as one word, the
# recogniser hears it in two pieces, and `call-rules respell` with the product typed gives the
# call folder's lines and Transcript.md the product's own spelling, every other heard word as it
# was heard.
# Usage: RespellFromSpeech.sh <call-rules program>
set -euo pipefail
program=$1
for tool in flite sox pocketsphinx_continuous jq; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/bootstrap installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "$*" >&2; exit 1; }

sentence="Tomorrow we will install Mailchimp on every computer in the office."
flite -voice slt -t "$sentence" -o raw.wav
sox raw.wav -r 16000 -c 1 -b 16 call.wav
heard=$(pocketsphinx_continuous -infile call.wav 2>/dev/null | head -n 1)
case " $heard " in
  *" mail chimp "*) ;;
  *) fail "the recogniser did not hear the product in two pieces: $heard" ;;
esac

folder="$work/Meetings/2026-12-27 16.00 Product"
mkdir -p "$folder"
jq -n --arg text "$heard" '{bundleID: "us.zoom.xos", appName: "Zoom",
  startedAt: "2026-12-27T16:00:00Z", endedAt: "2026-12-27T16:01:00Z", languages: ["en-US"],
  segments: [{speaker: "them", start: 0, "end": 5, text: $text}]}' > "$folder/meeting.json"

"$program" respell --folder="$folder" --words=Mailchimp /dev/null | grep -q '^respelled 1 lines' \
  || fail "respell did not report one line"
expected=${heard/mail chimp/Mailchimp}
[ "$(jq -r '.segments[].text' "$folder/meeting.json")" = "$expected" ] \
  || fail "meeting.json: $(jq -r '.segments[].text' "$folder/meeting.json"), not $expected"
grep -qF "$expected" "$folder/Transcript.md" || fail "Transcript.md lacks: $expected"

# The rest was heard about as said: about one word in ten may be misheard.
said=$(echo "$sentence" | tr 'A-Z' 'a-z' | tr -d '.' | tr ' ' '\n' | grep -v mailchimp)
found=0
total=0
for word in $said; do
  total=$((total + 1))
  case " $expected " in *" $word "*) found=$((found + 1)) ;; esac
done
[ $((found * 10)) -ge $((total * 8)) ] || fail "only $found of $total words heard: $expected"
echo "respelled: $expected"
