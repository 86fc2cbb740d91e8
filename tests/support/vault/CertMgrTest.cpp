#include "support/vault/CertMgr.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/encoding/Base64.h"
#include "support/log/LogText.h"
#include "support/x509/PemCertificates.h"
#include "tests/support/Cases.h"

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
    const std::size_t boundary = text.find("-----\n") + 5;
    if (edit == ":headers")
        text.insert(boundary + 1, "Proc-Type: 4,CLEAR\r\nComment: a\r\n b\r\n\r\n");
    if (edit == ":header-before-line-end")
        text.insert(boundary, "Comment: a\n");
    return text + "\n";
}

std::string pemOf(const std::string& words) {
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

// Whose private key each certificate has: the name of its file, or "-".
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

// Words in one text: files in "text", edited by a suffix; in "keys", for each certificate the file
// of its key or "-". Errors have "|" between them, and no parser's positions.
TEST(CertMgr, ReadsPemTexts) {
    forEachCase("pem-texts.tsv", [](const Row& row) {
        CertMgr vault;
        LogText log;
        const std::string text = pemOf(row.at("text"));
        const bool good = row.at("errors").empty();
        EXPECT_EQ(vault.addPem(text, row.at("password").c_str(), log), good);
        int count = 0;
        DataBuffer der;
        for (certstore::PemCertificates certs(text); certs.next(der);)
            ++count;
        EXPECT_TRUE(!good || count == vault.getNumCerts()) << "as a bundle";
        EXPECT_EQ(errorsIn(log), row.at("errors"));
        EXPECT_EQ(keysIn(vault), row.at("keys"));
    });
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
