// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/common/json_depth.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace ordivane {

namespace {

// Counts the open arrays and objects and stops the parser's own iterative walk at the first
// level too many. Values are not kept.
class DepthCounter final : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit DepthCounter(int max_depth) : max_depth_(max_depth) {}

    // Tells a stop caused by depth apart from one caused by malformed text, since both end the
    // walk early.
    bool too_deep() const { return too_deep_; }

    // Scalars and keys do not change the depth; returning true just lets the parser go on.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool key(string_t&) override { return true; }
    bool start_object(std::size_t) override { return enter(); }
    bool end_object() override { return leave(); }
    bool start_array(std::size_t) override { return enter(); }
    bool end_array() override { return leave(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false; // the real parse reports it
    }

private:
    bool enter() {
        // The level is counted before the test, so exactly max_depth levels pass. With a limit of
        // 2, "[[1]]" is accepted and the third bracket of "[[[" sets the flag and stops the
        // parser.
        if (++depth_ > max_depth_) {
            too_deep_ = true;
            return false;
        }
        return true;
    }
    bool leave() {
        --depth_;
        return true;
    }

    int max_depth_;
    int depth_ = 0;
    bool too_deep_ = false;
};

} // namespace

void check_json_depth(const QByteArray& bytes, int max_depth) {
    DepthCounter counter(max_depth);
    // The result is ignored on purpose: it is false for invalid JSON as well, and that case must
    // pass through here without an exception.
    nlohmann::json::sax_parse(bytes.constData(), bytes.constData() + bytes.size(), &counter);
    if (counter.too_deep()) {
        throw std::runtime_error("the document is nested deeper than " + std::to_string(max_depth) + " levels");
    }
}

} // namespace ordivane
