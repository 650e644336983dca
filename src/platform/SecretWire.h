#pragma once

// What the application and its Secret Service helper (tovrin-secrets) say to each other over
// the helper's standard input and output. The application writes one request and closes the
// pipe; the helper answers each item in order, as soon as it has it, then exits.
//
//   request:  magic, op (u8), count (u32), then per item its fields:
//             lookup: service, account;  store: service, account, label, data
//   answer:   magic, then per item: status (u8), data (a field; empty unless Found)
//   field:    length (u32, big-endian) and that many bytes
//
// Only the C and C++ libraries: the helper links nothing of Qt. Buffers that may hold a secret
// are wiped before their memory is given back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace SecretWire {

// The helper's only argument: a word no option parser takes for an option.
inline constexpr char protocolArgument[] = "tovrin-secret-wire-1";
inline constexpr char magic[4] = {'T', 'V', 'S', '1'};
// Tokens are a few KiB; anything this long is not an answer of ours.
inline constexpr uint32_t maxField = 1u << 20;
inline constexpr uint32_t maxItems = 16;

enum class Op : uint8_t { Lookup = 1, Store = 2 };
enum class Status : uint8_t { Found = 0, NotFound = 1, Failed = 2, Stored = 3 };

inline bool validStatus(uint8_t s)
{
    return s <= uint8_t(Status::Stored);
}

// A growable byte buffer that wipes every block it lets go of.
class Buffer
{
public:
    Buffer() = default;
    Buffer(const Buffer &) = delete;
    Buffer &operator=(const Buffer &) = delete;
    ~Buffer() { release(); }

    const char *data() const { return m_data; }
    char *data() { return m_data; }
    size_t size() const { return m_size; }
    std::string_view view() const { return {m_data, m_size}; }

    bool append(const void *bytes, size_t n)
    {
        if (!reserve(m_size + n))
            return false;
        if (n)
            std::memcpy(m_data + m_size, bytes, n);
        m_size += n;
        return true;
    }
    bool appendByte(uint8_t b) { return append(&b, 1); }
    bool appendU32(uint32_t v)
    {
        const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
        return append(b, 4);
    }
    bool appendField(std::string_view bytes)
    {
        return bytes.size() <= maxField && appendU32(uint32_t(bytes.size())) && append(bytes.data(), bytes.size());
    }
    // Drops the first n bytes (already read), wiping what moves.
    void consume(size_t n)
    {
        if (n >= m_size) {
            clear();
            return;
        }
        std::memmove(m_data, m_data + n, m_size - n);
        explicit_bzero(m_data + m_size - n, n);
        m_size -= n;
    }
    void clear()
    {
        if (m_data)
            explicit_bzero(m_data, m_size);
        m_size = 0;
    }

private:
    bool reserve(size_t wanted)
    {
        if (wanted <= m_capacity)
            return true;
        size_t capacity = m_capacity ? m_capacity : 256;
        while (capacity < wanted)
            capacity *= 2;
        char *grown = static_cast<char *>(std::malloc(capacity));
        if (!grown)
            return false;
        if (m_size)
            std::memcpy(grown, m_data, m_size);
        release();
        m_data = grown;
        m_capacity = capacity;
        return true;
    }
    void release()
    {
        if (!m_data)
            return;
        explicit_bzero(m_data, m_capacity);
        std::free(m_data);
        m_data = nullptr;
        m_capacity = 0;
    }

    char *m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// Reads fields off the front of a buffer's bytes.
class Reader
{
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}

    enum class Result { Ok, NeedMore, Malformed };

    Result byte(uint8_t &out)
    {
        if (m_pos + 1 > m_bytes.size())
            return Result::NeedMore;
        out = uint8_t(m_bytes[m_pos++]);
        return Result::Ok;
    }
    Result u32(uint32_t &out)
    {
        if (m_pos + 4 > m_bytes.size())
            return Result::NeedMore;
        const auto *b = reinterpret_cast<const uint8_t *>(m_bytes.data() + m_pos);
        out = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
        m_pos += 4;
        return Result::Ok;
    }
    Result field(std::string_view &out)
    {
        uint32_t length = 0;
        if (const Result r = u32(length); r != Result::Ok)
            return r;
        if (length > maxField)
            return Result::Malformed;
        if (m_pos + length > m_bytes.size())
            return Result::NeedMore;
        out = m_bytes.substr(m_pos, length);
        m_pos += length;
        return Result::Ok;
    }
    Result magicWord()
    {
        if (m_pos + sizeof magic > m_bytes.size())
            return Result::NeedMore;
        if (std::memcmp(m_bytes.data() + m_pos, magic, sizeof magic) != 0)
            return Result::Malformed;
        m_pos += sizeof magic;
        return Result::Ok;
    }
    size_t position() const { return m_pos; }

private:
    std::string_view m_bytes;
    size_t m_pos = 0;
};

} // namespace SecretWire
