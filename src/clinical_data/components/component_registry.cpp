/*
 * Holds one instance of each definition added in the constructor and finds it by id and version.
 * The table is built on the first lookup and only read afterwards, so callers may keep the
 * returned pointer but must not delete it.
 */
#include "clinical_data/components/component_registry.h"

#include "clinical_data/components/measurement_components.h"
#include "clinical_data/components/record_components.h"

#include <QHash>

#include <memory>
#include <vector>

namespace orv::clinical {

namespace {

struct Registry {
    std::vector<std::unique_ptr<ComponentDefinition>> owned;
    QHash<QPair<QString, int>, const ComponentDefinition*> byKey;

    Registry()
    {
        add<WeightV1>();
        add<HeightV1>();
        add<SystolicBpV1>();
        add<DiastolicBpV1>();
        add<DobDocumentedV1>();
        add<DobEstimatedV1>();
        add<AllergiesV1>();
        add<ChronicDiseasesV1>();
        add<PresentingComplaintV1>();
        add<HeartRateV1>();
        add<RespiratoryRateV1>();
        add<OxygenSaturationV1>();
        add<TemperatureV1>();
    }

    template <typename T>
    void add()
    {
        owned.push_back(std::make_unique<T>());
        // The definition lives on the heap, so this address stays good when the vector grows.
        const auto* d = owned.back().get();
        // Inserting replaces, so each pair of id and version must be unique.
        byKey.insert({d->componentId(), d->version()}, d);
    }
};

} // namespace

const ComponentDefinition* componentFor(const QString& componentId, int version)
{
    static const Registry registry;
    return registry.byKey.value({componentId, version}, nullptr);
}

} // namespace orv::clinical
