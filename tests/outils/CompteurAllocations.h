#pragma once

// Counts heap allocations made by the calling thread while a SurveillanceAllocations is alive.
namespace essais
{
class SurveillanceAllocations
{
public:
    SurveillanceAllocations();
    ~SurveillanceAllocations();
    int nombre() const;

private:
    bool precedent;
};
} // namespace essais
