// The registry file's sinks as the tests and the fuzz target hold them: a
// reader's operations gathered into a tree, a writer's bytes into a string,
// a tree written back, and the loop of a test's CP932 converter. Shared by
// the unit tests and the reg_file fuzz target, so it holds nothing of
// GoogleTest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "settings/reg_file.h"

namespace orbiton::testing {

struct StoredValue {
    uint32_t type;
    std::string data;
    bool operator==(const StoredValue& o) const { return type == o.type && data == o.data; }
};
// A tree as the tests hold it: key path -> value name -> value.
using StoredTree = std::map<std::string, std::map<std::string, StoredValue>>;

// What a read hands over: every key and value, and how many operations.
struct CollectingSink : regfile::OperationSink {
    StoredTree tree;
    size_t operations = 0;
    void key(std::string_view path) override {
        ++operations;
        tree[std::string(path)];
    }
    void value(std::string_view path, const regfile::Value& v) override {
        ++operations;
        tree[std::string(path)][std::string(v.name)] =
            StoredValue{v.type, std::string(reinterpret_cast<const char*>(v.data), v.size)};
    }
};

// What a write gives, byte for byte.
struct StringSink final : regfile::ByteSink {
    std::string text;
    bool write(const char* bytes, size_t size) override {
        text.append(bytes, size);
        return true;
    }
};

// The writer's text of a tree, keys in the tree's order; false where the
// writer refused it.
inline bool writeTree(const StoredTree& tree, std::string& text) {
    std::vector<std::vector<regfile::Value>> values;
    std::vector<regfile::Key> keys;
    values.reserve(tree.size());
    for (const auto& [path, named] : tree) {
        values.emplace_back();
        for (const auto& [name, v] : named) {
            values.back().push_back(
                regfile::Value{name, v.type, reinterpret_cast<const uint8_t*>(v.data.data()), v.data.size()});
        }
    }
    size_t i = 0;
    for (const auto& [path, named] : tree) {
        keys.push_back(regfile::Key{path, values[i].data(), values[i].size()});
        ++i;
    }
    StringSink sink;
    const bool ok = regfile::write(keys.data(), keys.size(), sink);
    text = sink.text;
    return ok;
}

// A converter for the reader's WideToCp932 made of a function that gives
// the bytes of one character (and how many: 1 or 2, 0 for none): the
// whole text or SIZE_MAX, as the reader expects.
using OneCharToCp932 = size_t (*)(char16_t wide, char bytes[2]);
inline size_t convertEach(const char16_t* wide, size_t count, char* out, size_t capacity, OneCharToCp932 one) {
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) {
        char bytes[2];
        const size_t width = one(wide[i], bytes);
        if (width == 0) return SIZE_MAX;
        if (n + width > capacity) return SIZE_MAX;
        std::memcpy(out + n, bytes, width);
        n += width;
    }
    return n;
}

}  // namespace orbiton::testing
