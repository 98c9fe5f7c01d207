#!/usr/bin/env bash
# Gathers the reference backend's replies as seeds of the reply decoding fuzzer: starts the
# backend on loopback in development mode, walks its endpoints with curl (happy paths and the
# refusals a client meets) and writes each reply body to corpus/<name>.json.
# Usage: src/apis/fuzz/collect_corpus.sh build/asan/tools/reference_backend/ekyc_reference_backend
set -euo pipefail
backend="${1:?path of ekyc_reference_backend}"
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/corpus"
state="$(mktemp -d)"
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$state"' EXIT
mkdir -p "$out"

"$backend" --port 0 --state-dir "$state" --dev --fixed-otp 135790 --admin >"$state/out" 2>&1 &
pid=$!
for _ in $(seq 100); do grep -q REFERENCE_BACKEND_LISTENING "$state/out" && break; sleep 0.1; done
port="$(sed -n 's/.*REFERENCE_BACKEND_LISTENING port=\([0-9]*\).*/\1/p' "$state/out")"
base="http://127.0.0.1:$port/"
token=""

call() {  # name method path [json body]
  local name="$1" method="$2" path="$3" body="${4-}"
  local args=(-s -X "$method" -H "Content-Type: application/json" -H "clientId: MOBILE_XRM/android"
              -H "lang: vi" -H "channel: SDK" -H "deviceType: MOBILE")
  [ -n "$token" ] && args+=(-H "Authorization: Bearer $token")
  [ "$method" = POST ] && args+=(--data-binary "$body")
  curl "${args[@]}" "$base$path" >"$out/$name.json"
}

applicant='"phone":"0912345043","pid":"079203004343","channel":"MOBILE_XRM/android","partnerCode":""'
call register_bad_phone POST user-api/lead-auth/public/api/register '{"phone":"12","pid":"079203004343","channel":"MOBILE_XRM/android","partnerCode":""}'
call register POST user-api/lead-auth/public/api/register "{$applicant}"
call update_phone POST user-api/lead-auth/public/api/update-phone "{$applicant}"
session="$(sed -n 's/.*"sessionToConfirmed":"\([^"]*\)".*/\1/p' "$out/update_phone.json")"
call confirm_otp_wrong POST /user-api/lead-auth/public/api/confirmOTP "{$applicant,\"sessionToConfirmed\":\"$session\",\"otp\":\"000000\"}"
call confirm_otp POST /user-api/lead-auth/public/api/confirmOTP "{$applicant,\"sessionToConfirmed\":\"$session\",\"otp\":\"135790\"}"
token="$(sed -n 's/.*"jwt":"\([^"]*\)".*/\1/p' "$out/confirm_otp.json")"
call search_special POST user-api/lead-auth/private/api/search/special-account '{"range":"3-6","suffix":"686","isPhone":false}'
call select_phone POST user-api/lead-auth/private/api/select/special-account '{"accountNumber":"0912345043","isPhone":true}'
call unselect POST user-api/lead-auth/private/api/un-selected/special-account
call front_missing_file POST user-api/lead-auth/private/api/pid/front
curl -s -X POST -H "Content-Type: application/json" -d '{"pid":"079203004343","lastStep":"3-3","type":"NORMAL"}' \
  "${base}__admin/lead" >/dev/null
call get_lead GET user-api/lead-auth/private/api/get-lead
call lead_info GET user-api/lead-auth/private/api/leadInfo
call provinces_with_branches GET 'user-api/static/province/find-all?hasBranch=true'
call provinces GET 'user-api/static/province/find-all?hasBranch=false'
call card_info GET user-api/lead-auth/private/api/cardInfo
call dao_unknown GET 'user-api/lead-auth/private/api/daoInfo?daoNumber=99999'
call dao GET "user-api/lead-auth/private/api/daoInfo?daoNumber=$(sed -n 's/.*"\([0-9]\{5\}\)".*/\1/p' "$here/../../../tools/reference_backend/data/dao.json" | head -1)"
call additional_information_bad POST user-api/lead-auth/private/api/additional/information '{"gender":"0"}'
call step_four_submit_bad POST user-api/lead-auth/private/api/stepFourSubmit '{}'
call register_final_otp POST user-api/lead-auth/private/api/registerOTP
call confirm_final_otp_wrong POST /user-api/lead-auth/private/api/confirmOTP '{"sessionToConfirmed":"x","otp":"000000"}'
call not_found GET user-api/nowhere
token="not-a-token"
call private_without_token GET user-api/lead-auth/private/api/leadInfo
ls -l "$out"
