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

# PKCS#8 whose curve is not given at all, and no public half; byte 36 is where the scalar begins.
scalar=$(openssl pkcs8 -topk8 -nocrypt -in leaf.key -outform DER | tail -c +37 | head -c 32 \
    | od -An -v -tx1)
printf '%s\n' asn1=SEQUENCE:key '[key]' version=INTEGER:0 algorithm=SEQUENCE:algorithm \
    secret=OCTWRAP,SEQUENCE:ec '[algorithm]' oid=OID:id-ecPublicKey '[ec]' version=INTEGER:1 \
    "scalar=FORMAT:HEX,OCTETSTRING:${scalar//[^0-9a-f]/}" >unknown.tmp
{
    echo '-----BEGIN PRIVATE KEY-----'
    openssl asn1parse -genconf unknown.tmp -noout -out - | openssl base64
    echo '-----END PRIVATE KEY-----'
} >key-ec-unknown.key
rm unknown.tmp

# pair FORM: reads a private key from standard input and writes it as PKCS#8 without its public
# half, then its public key.
pair() {
    cat >pair.tmp
    case $1 in
        ec) openssl ec -in pair.tmp -no_public | openssl pkcs8 -topk8 -nocrypt ;;
        *) cat pair.tmp ;;
    esac
    openssl pkey -in pair.tmp -pubout ${2:+-ec_conv_form "$2"}
    rm pair.tmp
}
{
    for curve in P-192 P-224 P-256 P-384 P-521 secp256k1 \
        brainpoolP{224,256,320,384,512}r1; do
        openssl genpkey -quiet -algorithm EC -pkeyopt "ec_paramgen_curve:$curve" | pair ec
    done
    openssl genpkey -quiet -algorithm EC -pkeyopt ec_paramgen_curve:P-256 | pair ec compressed
    for algorithm in ED25519 ED25519 ED448 X25519 X448; do
        openssl genpkey -quiet -algorithm "$algorithm" | pair other
    done
    openssl genpkey -quiet -genparam -algorithm DSA -pkeyopt pbits:1024 -pkeyopt qbits:160 \
        -out group.tmp
    for _ in 1 2; do openssl genpkey -quiet -paramfile group.tmp | pair other; done
    rm group.tmp
} >key-pairs.pem
