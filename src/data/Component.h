#pragma once

#include <string>

// Base of the objects a data module owns (tables, queries, the packer), visited in order.
class TComponent {
public:
    explicit TComponent(std::string name = {}) : name_(std::move(name)) {}
    virtual ~TComponent() = default;
    const std::string& Name() const { return name_; }

private:
    std::string name_;
};
