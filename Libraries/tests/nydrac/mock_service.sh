# The update service's mock for shell scripts (the shell tests and the demo),
# sourced: qv_mock_start FOLDER serves HTTPS on 127.0.0.1 from FOLDER's
# routes (written by mock_fixture.py) with a certificate made by openssl in
# FOLDER/cert.pem, and sets QV_MOCK_BASE to the service's base URL;
# qv_mock_stop ends it. A caller stops it from its EXIT trap.
QV_MOCK_HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
QV_MOCK_PID=""
QV_MOCK_BASE=""

qv_mock_start() {
  local folder="$1"
  mkdir -p "$folder"
  rm -f "$folder/port"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
    -keyout "$folder/key.pem" -out "$folder/cert.pem" >/dev/null 2>&1 || {
    echo "openssl could not make the mock's certificate" >&2
    return 1
  }
  python3 "$QV_MOCK_HERE/mock_service.py" "$folder" &
  QV_MOCK_PID=$!
  local i
  for ((i = 0; i < 200; ++i)); do
    [[ -s "$folder/port" ]] && break
    sleep 0.05
  done
  if [[ ! -s "$folder/port" ]]; then
    echo "the update service's mock did not start" >&2
    qv_mock_stop
    return 1
  fi
  QV_MOCK_BASE="https://127.0.0.1:$(cat "$folder/port")/svc"
  # The requests go straight to the loopback mock, never through a proxy.
  export no_proxy=127.0.0.1 NO_PROXY=127.0.0.1
}

qv_mock_stop() {
  if [[ -n "$QV_MOCK_PID" ]]; then
    kill "$QV_MOCK_PID" 2>/dev/null || true
    wait "$QV_MOCK_PID" 2>/dev/null || true
    QV_MOCK_PID=""
  fi
}
