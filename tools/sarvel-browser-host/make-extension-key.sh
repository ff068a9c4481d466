#!/usr/bin/env bash
# Makes the public key that fixes the id of an unpacked copy of the browser extension (the "key"
# of resources/browser-extension/manifest.json) and prints it with that id. The private half is
# thrown away at once: nothing is signed with it, and no private key belongs in the repository.
# A packed copy is signed at set-up with a key made on the user's own machine.
#   tools/sarvel-browser-host/make-extension-key.sh
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$work/key.pem" 2>/dev/null
openssl pkey -in "$work/key.pem" -pubout -outform DER -out "$work/public.der"
# The browser's id of an extension: the first 16 bytes of the SHA-256 of the public key (DER),
# each hex digit 0-f written as a letter a-p.
id=$(openssl dgst -sha256 -binary "$work/public.der" | head -c 16 | od -An -tx1 | tr -d ' \n' | tr '0-9a-f' 'a-p')
echo "key: $(base64 -w0 "$work/public.der")"
echo "id:  $id"
