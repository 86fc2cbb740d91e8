// Writes the private key of one certificate of a PKCS#12 file as PEM into a new file that only its
// owner may read. Exit status: 0 written, 1 failed.

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "PfxFile.h"
#include "SecretFile.h"
#include "certstore/SystemCerts.h"
#include "support/encoding/Base64.h"
#include "support/log/LogNull.h"

namespace {

constexpr int kWritten = 0, kFailed = 1;

constexpr const char* kUsage =
    "usage: exportkey --pfx FILE [OPTION]... WHICH --out FILE\n"
    "Writes the private key of a certificate in a PKCS#12 file, unencrypted, into a new file.\n"
    "WHICH is one of\n"
    "  --serial HEX --issuer NAME  the certificate with this serial number and issuer (its CN, or\n"
    "                              the DN as certchain prints it)\n"
    "  --ski HEX                   that with this subject key identifier\n"
    "  --first                     the first with a private key\n";

struct Options {
    std::string pfxFile, outFile, serial, issuer, ski;
    PasswordSource password;
    bool first = false, help = false;
};

int fail(const std::string& what) {
    std::cerr << "exportkey: " << what << "\n";
    return kFailed;
}

// Where the value of an option goes. Null for every other argument.
std::string* valueOf(const std::string& argument, Options& options) {
    if (argument == "--pfx")
        return &options.pfxFile;
    if (argument == "--out")
        return &options.outFile;
    if (argument == "--serial")
        return &options.serial;
    if (argument == "--issuer")
        return &options.issuer;
    if (argument == "--ski")
        return &options.ski;
    return passwordOption(argument, options.password);
}

bool namesOneCertificate(const Options& options) {
    const bool bySerial = !options.serial.empty() && !options.issuer.empty();
    const bool halfSerial = options.serial.empty() != options.issuer.empty();
    return !halfSerial && bySerial + !options.ski.empty() + options.first == 1;
}

bool readArguments(const std::vector<std::string>& arguments, Options& options,
                   std::string& error) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string* value = valueOf(arguments[i], options);
        if (value && value->empty() && i + 1 < arguments.size() && !arguments[i + 1].empty())
            *value = arguments[++i];
        else if (arguments[i] == "--first")
            options.first = true;
        else if (arguments[i] == "--help")
            options.help = true;
        else
            error = "unknown, repeated or incomplete: " + arguments[i] + " (try --help)";
    }
    if (!error.empty() || options.help)
        return error.empty();
    if (options.pfxFile.empty() || options.outFile.empty())
        error = "--pfx and --out are needed (try --help)";
    else if (!namesOneCertificate(options))
        error = "give either --serial with --issuer, or --ski, or --first (try --help)";
    return error.empty();
}

// Hexadecimal as the store has it, of a text with blanks or colons as other programs print it.
std::string plainHex(const std::string& text) {
    StringBuffer digits;
    for (const char c : text)
        if (c != ':' && c != ' ')
            digits.appendChar(c);
    digits.toUpperCase();
    return digits.getString();
}

bool findKey(SystemCerts& store, const Options& options, DataBuffer& key, std::string& error) {
    LogNull log;
    bool notExportable = false, found = false, known = true;
    if (options.first) {
        found = store.findFirstPrivateKeyInRepos(key, nullptr, notExportable, log);
    } else if (!options.ski.empty()) {
        const std::string ski = plainHex(options.ski);
        found = store.findPrivateKeyBySubjectKeyId(ski.c_str(), key, nullptr, notExportable, log);
        known = found || store.findBySubjectKeyId(ski.c_str(), log);
    } else {
        // A text that is no CN of an issuer may be its DN.
        const std::string serial = plainHex(options.serial);
        const char* issuer = options.issuer.c_str();
        found =
            store.findPrivateKey(serial.c_str(), issuer, issuer, key, nullptr, notExportable, log);
        known = found || store.findCertificate(serial.c_str(), issuer, issuer, log);
    }
    if (!known)
        error = "no such certificate";
    else if (notExportable)
        error = "the private key may not be exported";
    else if (!found)
        error = options.first ? "no certificate has a private key"
                              : "the certificate has no private key";
    return found;
}

// RFC 7468 section 10.
void appendPrivateKeyPem(DataBuffer& pem, certstore::ByteView der) {
    constexpr std::size_t kBytesInLine = 48;
    pem.m_secure = true;
    pem.append(certstore::bytesOf("-----BEGIN PRIVATE KEY-----"));
    for (std::size_t i = 0; i < der.size(); i += kBytesInLine) {
        pem.appendByte('\n');
        certstore::appendBase64(pem, der.subspan(i, std::min(kBytesInLine, der.size() - i)));
    }
    pem.append(certstore::bytesOf("\n-----END PRIVATE KEY-----\n"));
}

int exportKey(SystemCerts& store, const Options& options) {
    std::string error;
    const ZorvenOwner<CertificateHolder> leaf(
        addPfxFile(store, options.pfxFile, options.password, error));
    if (!leaf)
        return fail(error);
    DataBuffer key, pem;
    if (!findKey(store, options, key, error))
        return fail(options.pfxFile + ": " + error);
    appendPrivateKeyPem(pem, key.view());
    if (!writeNewSecretFile(options.outFile, pem.view(), error))
        return fail(options.outFile + ": " + error);
    return kWritten;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!readArguments({argv + 1, argv + argc}, options, error))
        return fail(error);
    if (options.help) {
        std::cout << kUsage << kPasswordUsage << "Exit status: 0 written, 1 failed.\n";
        return kWritten;
    }
    const SystemCertsHolder holder;
    SystemCerts* store = holder.getSystemCertsPtr();
    return store ? exportKey(*store, options) : fail("out of memory");
}
