#!/usr/bin/env bash
# Writes the leaves' private keys in the other forms that PEM texts have them in, as key-*.key. The
# password is "password"; 2048 iterations, which tests count on.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

openssl pkcs8 -topk8 -v2 aes-256-cbc -v2prf hmacWithSHA256 -iter 2048 -in leaf.key \
    -passout pass:password -out key-ec-encrypted.key
openssl pkcs8 -topk8 -v1 PBE-SHA1-3DES -iter 2048 -in rsa-leaf.key -passout pass:password \
    -out key-rsa-encrypted.key
openssl rsa -traditional -in rsa-leaf.key -out key-rsa-traditional.key
openssl rsa -traditional -aes128 -passout pass:password -in rsa-leaf.key \
    -out key-rsa-traditional-encrypted.key
openssl ec -in leaf.key -out key-ec-traditional.key
{
    openssl ecparam -name prime256v1
    openssl ec -in leaf.key -no_public
} >key-ec-no-public.key

# PKCS#8 gives the curve outside of the key that it wraps; byte 27 is where that begins.
{
    echo '-----BEGIN EC PRIVATE KEY-----'
    openssl asn1parse -in leaf.key -strparse 27 -noout -out - | openssl base64
    echo '-----END EC PRIVATE KEY-----'
} >key-ec-no-curve.key
