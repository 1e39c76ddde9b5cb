#!/usr/bin/env bash
# The JUnit report validates against the schema strict consumers use (the Jenkins
# xUnit plugin's junit-10.xsd), passing, failing, invalid and --strict playtests
# alike, and its failures keep their FILE:LINE.
set -uo pipefail
bin="$1/dread"
here="$(cd "$(dirname "$0")/.." && pwd)"
xsd="$here/fixtures/junit/junit-10.xsd"
fail() { echo "FAIL: $*"; exit 1; }
command -v xmllint >/dev/null || fail "xmllint is missing (scripts/bootstrap installs libxml2-utils)"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT

cli="$here/fixtures/cli/scenarios"
"$bin" run "$cli" --junit "$tmp/folder.xml" >/dev/null 2>&1
"$bin" run "$cli/mixed.json" --junit "$tmp/one.xml" >/dev/null 2>&1
"$bin" run "$cli/unheard.yaml" "$here/content/scenarios/missions/missing.yaml" --strict --junit "$tmp/strict.xml" >/dev/null 2>&1
for report in folder one strict; do
  [ -s "$tmp/$report.xml" ] || fail "no $report report"
  out=$(xmllint --noout --schema "$xsd" "$tmp/$report.xml" 2>&1) || fail "the $report report does not validate: $out"
done
# The schema is the strict one: the attributes it refuses are refused.
sed 's/<testcase /<testcase file="x" assertions="3" /' "$tmp/one.xml" >"$tmp/loose.xml"
xmllint --noout --schema "$xsd" "$tmp/loose.xml" >/dev/null 2>&1 && fail "the schema accepts file and assertions on a testcase"
grep -q '<failure type="expectation" message="1 expectation failed: .*mixed.json:8)"' "$tmp/one.xml" || fail "FILE:LINE lost: $(cat "$tmp/one.xml")"
grep -q '<error type="invalid" message=".*invalid.yaml:3:5: error: ' "$tmp/folder.xml" || fail "FILE:LINE:COL lost: $(cat "$tmp/folder.xml")"
grep -q '<property name="assertions" value="6"/>' "$tmp/one.xml" || fail "the count of checks: $(cat "$tmp/one.xml")"
grep -q '<failure type="warning" message="1 warning with --strict"/>' "$tmp/strict.xml" || fail "--strict: $(cat "$tmp/strict.xml")"
echo ok
