#!/usr/bin/env bash
# A self-signed certificate and key for trying norrik-server over HTTPS on this machine:
#   bash scripts/dev-cert.sh [FOLDER]   (default: the working folder)
# writes FOLDER/dev-cert.pem and FOLDER/dev-key.pem, valid for localhost and 127.0.0.1 for 30 days. Then:
#   norrik-server --tls-cert FOLDER/dev-cert.pem --tls-key FOLDER/dev-key.pem
# Clients must be told to trust dev-cert.pem (curl --cacert FOLDER/dev-cert.pem https://127.0.0.1:8080/healthz).
set -euo pipefail
dir="${1:-.}"
mkdir -p "$dir"
umask 077
openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 30 -subj "/CN=localhost" \
  -addext "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1" \
  -keyout "$dir/dev-key.pem" -out "$dir/dev-cert.pem" 2>/dev/null
echo "dev-cert: wrote $dir/dev-cert.pem and $dir/dev-key.pem"
