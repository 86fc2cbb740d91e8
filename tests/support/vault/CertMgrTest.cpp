#include "support/vault/CertMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "support/encoding/Base64.h"
#include "support/log/LogText.h"
#include "tests/common/TestFiles.h"

namespace {

std::string file(const std::string& name) {
    return testfiles::readFile(testfiles::data(name));
}

// The text of one word: a file, perhaps with an edit.
std::string part(const std::string& word) {
    const std::size_t colon = std::min(word.find(':'), word.size());
    const std::string edit = word.substr(colon);
    std::string text = file(word.substr(0, colon));
    const std::size_t end = text.find("-----END "), lastLine = text.rfind('\n', end - 2) + 1;
    if (edit == ":broken")
        text[end - 9] = '!';
    if (edit == ":cut")
        text.erase(lastLine, end - lastLine);
    if (edit == ":endless")
        text.erase(end);
    if (edit == ":hybrid") {
        // A point in the form that nobody uses, whose key cannot be compared.
        StringBuffer base64;
        certstore::appendBase64(
            base64,
            certstore::bytesOf(testfiles::edited(
                testfiles::derOf(testfiles::certOf(testfiles::loadCert("root.pem"))),
                std::string_view("\x42\0\4", 3), std::string_view("\x42\0\6", 3))));
        text = "-----BEGIN CERTIFICATE-----\n" + std::string(base64.getString())
            + "\n-----END CERTIFICATE-----";
    }
    if (edit == ":long")
        text.insert(text.find("KEY-----\n") + 8, 3 << 20, '\n');
    if (edit == ":headers")
        text.insert(text.find("KEY-----\n") + 9, "Proc-Type: 4,CLEAR\r\nComment: a\r\n b\r\n\r\n");
    return text + "\n";
}

// Words in one text: files in `pem`, edited by a suffix; in `keys`, for each certificate the file
// of its key or "-". Errors have "|" between them, and no parser's positions.
struct PemCase {
    const char *sentence, *pem, *keys, *errors = "", *password = "password";
};

const PemCase kCases[] = {
    {"mixed", "rsa-leaf.key leaf.pem rsa-leaf.pem key-ec-encrypted.key", "leaf.key rsa-leaf.key"},
    {"traditional keys", "leaf.pem rsa-leaf.pem key-rsa-traditional.key key-ec-traditional.key",
     "leaf.key rsa-leaf.key"},
    {"headers", "leaf.key:headers leaf.pem", "leaf.key"},
    {"PKCS#12 scheme", "key-rsa-encrypted.key rsa-leaf.pem", "rsa-leaf.key"},
    {"a renewal", "renewed-a.pem renewed.key renewed-b.pem", "renewed.key renewed.key"},
    {"a foreign key stays alone", "leaf.pem leaf-other.key rsa-leaf.pem", "- -"},
    {"bad blocks between good ones", "bundle-mixed.pem", "- - - bundle-mixed.pem",
     "PEM block 4, CERTIFICATE: Not a certificate:|PEM block 5, CERTIFICATE: not base64."},
    {"no public half", "leaf.pem rsa-leaf.pem root.pem key-ec-no-public.key", "leaf.key - -"},
    {"no curve: before", "leaf.pem key-ec-unknown.key root.pem", "leaf.key -"},
    {"no curve: behind", "rsa-leaf.pem key-ec-unknown.key leaf.pem", "- leaf.key"},
    {"no curve: not further away", "leaf.pem rsa-leaf.pem key-ec-unknown.key", "- -"},
    {"no curve: public keys first", "renewed-a.pem key-ec-unknown.key renewed.key", "renewed.key"},
    {"no curve: unreadable between", "leaf.pem root.pem:broken key-ec-unknown.key", "-",
     "PEM block 2, CERTIFICATE: not base64."},
    {"no curve: a cut block between", "leaf.pem root.pem:endless key-ec-unknown.key", "-",
     "PEM before block 2, CERTIFICATE: its end is missing."},
    {"a key that has its certificate", "leaf.pem root.pem:hybrid leaf.key", "leaf.key -"},
    {"wrong password", "leaf.pem key-ec-encrypted.key key-rsa-encrypted.key leaf.key", "leaf.key",
     "PEM block 2, ENCRYPTED PRIVATE KEY: decryption failed.|"
     "PEM block 3, ENCRYPTED PRIVATE KEY: decryption failed.",
     "Password"},
    {"broken base64", "leaf.key:broken leaf.pem", "-", "PEM block 1, PRIVATE KEY: not base64."},
    {"cut DER", "key-ec-encrypted.key:cut key-ec-traditional.key:cut", "",
     "PEM block 1, ENCRYPTED PRIVATE KEY: malformed.|PEM block 2, EC PRIVATE KEY: malformed."},
    {"encrypted by headers", "rsa-leaf.pem key-rsa-traditional-encrypted.key", "-",
     "PEM block 2, RSA PRIVATE KEY: "
     "traditional encryption (Proc-Type: 4,ENCRYPTED) is not supported."},
    {"no curve", "key-ec-no-curve.key", "", "PEM block 1, EC PRIVATE KEY: the curve is not given."},
    {"lost ends", "leaf.key:endless leaf.pem root.pem:endless", "-",
     "PEM before block 1, PRIVATE KEY: its end is missing.|"
     "PEM before block 2, CERTIFICATE: its end is missing."},
    {"nothing to add", "README.md", "", "PEM: neither a certificate nor a private key."},
};

std::string pemOf(const char* words) {
    std::istringstream in(words);
    std::string text;
    for (std::string word; in >> word;)
        text += part(word);
    return text;
}

// Without a parser's positions.
std::string errorsIn(const LogText& log) {
    std::string errors = testfiles::errorsIn(log.getText());
    for (std::size_t at; (at = errors.find(" cannot read")) != std::string::npos;)
        errors.erase(at, std::min(errors.find('|', at), errors.size()) - at);
    return errors;
}

// What of a file's PKCS#8 key stands in every form of it: P-256's number, RSA's whole key.
std::string secretOf(const std::string& name) {
    const std::string text = file(name), begin = "-----BEGIN PRIVATE KEY-----";
    const std::size_t at = text.rfind(begin) + begin.size();
    DataBuffer der;
    EXPECT_TRUE(certstore::decodeBase64(text.substr(at, text.find('-', at) - at), der));
    const std::string key(certstore::textOf(der.view()));
    return key.size() < 200 ? key.substr(36, 32) : key.substr(26);
}

// Whose private key each certificate has, as in PemCase.
std::string keysIn(const CertMgr& vault) {
    LogText log;
    std::string keys;
    for (int i = 0; i < vault.getNumCerts(); ++i) {
        const ZorvenOwner<CertificateHolder> holder(vault.getNthCert(i, log));
        DataBuffer der;
        bool notExportable = false;
        keys += i == 0 ? "" : " ";
        keys += testfiles::certOf(holder).getPrivateKeyAsDER(der, notExportable, log) ? "" : "-";
        for (const char* name : {"leaf.key", "rsa-leaf.key", "renewed.key", "bundle-mixed.pem"})
            if (certstore::textOf(der.view()).find(secretOf(name)) != std::string_view::npos)
                keys += name;
    }
    return keys;
}

TEST(CertMgr, ReadsPemTexts) {
    for (const PemCase& c : kCases) {
        SCOPED_TRACE(c.sentence);
        CertMgr vault;
        LogText log;
        EXPECT_EQ(vault.addPem(pemOf(c.pem), c.password, log), *c.errors == 0);
        EXPECT_EQ(errorsIn(log), c.errors);
        EXPECT_EQ(keysIn(vault), c.keys);
    }
}

TEST(CertMgr, BoundsWhatAPemTextCosts) {
    certstore::Pkcs12Limits limits;
    limits.kdfWork = 6000;  // 2048 iterations of PBKDF2 are 4096
    limits.keys = 2;
    CertMgr vault(limits);
    LogText log;
    const std::string blocks = testfiles::repeated(9'999, "-----BEGIN A-----\n-----END A-----\n");
    EXPECT_FALSE(vault.addPem(pemOf("key-ec-encrypted.key key-ec-encrypted.key"), "password", log));
    EXPECT_FALSE(vault.addPem(std::string((64 << 20) + 1, ' '), nullptr, log));
    EXPECT_TRUE(vault.addPem(blocks + pemOf("leaf.key"), nullptr, log));
    EXPECT_FALSE(vault.addPem(blocks + pemOf("leaf.key leaf.key"), nullptr, log));
    EXPECT_FALSE(vault.addPem(pemOf("leaf.key:long"), nullptr, log));
    EXPECT_EQ(
        errorsIn(log),
        "PEM block 2, ENCRYPTED PRIVATE KEY: over the limit of key derivation work.|"
        "PEM: over the limit of size.|PEM block 10000, PRIVATE KEY: over the limit of keys.|"
        "PEM: over the limit of blocks.|PEM block 1, PRIVATE KEY: over the limit of key size.");
}

TEST(CertMgr, AttachesKeysAcrossSources) {
    LogText log;
    DataBuffer der, pfx;
    testfiles::loadPemDer("leaf.pem", der);
    pfx.append(certstore::bytesOf(file("pfx-quick.p12")));
    auto vault = std::make_unique<CertMgr>();
    EXPECT_TRUE(vault->addPem(pemOf("rsa-leaf.key"), nullptr, log));
    EXPECT_TRUE(vault->addCertDer(der, log));
    EXPECT_FALSE(vault->addCertDer(pfx, log));
    EXPECT_FALSE(vault->addPfx(pfx, "Password", log));
    EXPECT_EQ(keysIn(*vault), "-");
    EXPECT_TRUE(vault->addPfx(pfx, "password", log));
    EXPECT_TRUE(vault->addPem(pemOf("rsa-leaf.pem leaf.pem"), nullptr, log));
    EXPECT_EQ(keysIn(*vault), "leaf.key leaf.key - - rsa-leaf.key leaf.key");
    EXPECT_EQ(errorsIn(log), "Not a certificate:|MAC does not match: wrong password or damaged.");
    EXPECT_EQ(vault->getNthCert(6, log), nullptr);
    vault->setKeysNotExportable();
    const ZorvenOwner<CertificateHolder> kept(vault->getNthCert(0, log));
    vault.reset();
    EXPECT_TRUE(testfiles::certOf(kept).hasPrivateKey(false, log));
    EXPECT_FALSE(testfiles::certOf(kept).hasPrivateKey(true, log));
}

}  // namespace
