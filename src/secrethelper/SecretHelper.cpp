// tovrin-secrets: reads and writes the application's Secret Service items for it, so that the
// application itself never maps libsecret, GIO and libgcrypt (nor keeps GLib's D-Bus worker
// thread) for a read at start-up. Started by the application only, with one argument; the
// request comes on standard input, the answers go to standard output (platform/SecretWire.h).
// Nothing it reads or writes is ever printed.
#include "platform/SecretWire.h"

#include <libsecret/secret.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr char programName[] = "tovrin-secrets";

using SecretWire::Buffer;
using SecretWire::Reader;
using SecretWire::Status;

// The keychain library's schema: items keyed by "user" (the account) and "server" (the service),
// with "type" telling plain text from base64.
const SecretSchema *keychainSchema()
{
    static const SecretSchema schema = {"org.qt.keychain",
                                        SECRET_SCHEMA_DONT_MATCH_NAME,
                                        {{"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"type", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

struct Item
{
    std::string service;
    std::string account;
    std::string label;
    std::string_view data; // into the request's buffer
};

// One lookup of the item stored with the given type; base64 items are decoded.
Status lookupTyped(const Item &item, const char *type, Buffer &out)
{
    GError *error = nullptr;
    gchar *password = secret_password_lookup_sync(keychainSchema(), nullptr, &error, "user", item.account.c_str(),
                                                  "server", item.service.c_str(), "type", type, nullptr);
    if (error) {
        const bool absent = error->domain == SECRET_ERROR && error->code == SECRET_ERROR_NO_SUCH_OBJECT;
        g_error_free(error);
        if (password)
            secret_password_free(password);
        return absent ? Status::NotFound : Status::Failed;
    }
    if (!password)
        return Status::NotFound;
    bool kept = false;
    if (std::strcmp(type, "base64") == 0) {
        gsize length = 0;
        guchar *decoded = g_base64_decode(password, &length);
        kept = out.append(decoded, length);
        if (decoded) {
            explicit_bzero(decoded, length);
            g_free(decoded);
        }
    } else {
        kept = out.append(password, std::strlen(password));
    }
    secret_password_free(password); // wipes it
    return kept ? Status::Found : Status::Failed;
}

// The keychain library writes binary data as base64 and reads plain text first, then base64.
Status lookup(const Item &item, Buffer &out)
{
    const Status plain = lookupTyped(item, "plaintext", out);
    if (plain != Status::NotFound)
        return plain;
    out.clear();
    return lookupTyped(item, "base64", out);
}

// Adds or replaces the item as the keychain library stores binary data, with the given label.
Status store(const Item &item)
{
    gchar *encoded = g_base64_encode(reinterpret_cast<const guchar *>(item.data.data()), item.data.size());
    GError *error = nullptr;
    const gboolean stored = secret_password_store_sync(keychainSchema(), SECRET_COLLECTION_DEFAULT, item.label.c_str(),
                                                       encoded, nullptr, &error, "user", item.account.c_str(), "server",
                                                       item.service.c_str(), "type", "base64", nullptr);
    explicit_bzero(encoded, std::strlen(encoded));
    g_free(encoded);
    if (error)
        g_error_free(error);
    return stored && !error ? Status::Stored : Status::Failed;
}

bool readAll(int fd, Buffer &into, size_t limit)
{
    char chunk[4096];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        const bool kept = into.size() + size_t(n) <= limit && into.append(chunk, size_t(n));
        explicit_bzero(chunk, size_t(n));
        if (!kept)
            return false;
    }
    return true;
}

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// A name field: text without NUL, as the C library's strings carry it.
bool nameField(Reader &reader, std::string &out)
{
    std::string_view field;
    if (reader.field(field) != Reader::Result::Ok || field.find('\0') != std::string_view::npos)
        return false;
    out.assign(field);
    return true;
}

bool parseRequest(const Buffer &request, SecretWire::Op &op, std::vector<Item> &items)
{
    Reader reader(request.view());
    uint8_t opByte = 0;
    uint32_t count = 0;
    if (reader.magicWord() != Reader::Result::Ok || reader.byte(opByte) != Reader::Result::Ok
        || reader.u32(count) != Reader::Result::Ok || count > SecretWire::maxItems)
        return false;
    if (opByte != uint8_t(SecretWire::Op::Lookup) && opByte != uint8_t(SecretWire::Op::Store))
        return false;
    op = SecretWire::Op(opByte);
    for (uint32_t i = 0; i < count; ++i) {
        Item item;
        if (!nameField(reader, item.service) || !nameField(reader, item.account))
            return false;
        if (op == SecretWire::Op::Store
            && (!nameField(reader, item.label) || reader.field(item.data) != Reader::Result::Ok))
            return false;
        items.push_back(std::move(item));
    }
    return reader.position() == request.size();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2 || std::strcmp(argv[1], SecretWire::protocolArgument) != 0) {
        std::fprintf(stderr, "%s: this program is started by Tovrin, not by hand\n", programName);
        return 2;
    }
    Buffer request;
    constexpr size_t requestLimit = 4 * (SecretWire::maxField + 4) + 64;
    SecretWire::Op op = SecretWire::Op::Lookup;
    std::vector<Item> items;
    if (!readAll(STDIN_FILENO, request, requestLimit) || !parseRequest(request, op, items)) {
        std::fprintf(stderr, "%s: the request (%zu bytes) was not understood\n", programName, request.size());
        return 2;
    }
    if (!writeAll(STDOUT_FILENO, SecretWire::magic, sizeof SecretWire::magic))
        return 1;
    for (const Item &item : items) {
        Buffer secret;
        const Status status = op == SecretWire::Op::Lookup ? lookup(item, secret) : store(item);
        Buffer answer;
        const std::string_view data = status == Status::Found ? secret.view() : std::string_view();
        if (!answer.appendByte(uint8_t(status)) || !answer.appendField(data)
            || !writeAll(STDOUT_FILENO, answer.data(), answer.size()))
            return 1;
    }
    return 0;
}
