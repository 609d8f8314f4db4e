// The body of a GraphQL answer, checked against one of the operations' field lists (chosen by the
// first byte) and read through the typed views the rest of the program uses.
#include "FuzzInput.h"

#include "CheckinDeviceMutation.h"
#include "CreateReactionMutation.h"
#include "GraphQLResponse.h"
#include "ListsQuery.h"
#include "PhotosQuery.h"
#include "RandomPhotosQuery.h"
#include "UpdateDeviceMutation.h"
#include "UpdateReactionMutation.h"

#include <array>

namespace {

// Walks the typed view of a photos answer, opening each optional layer only when it is present, so
// every accessor runs on whatever shape the checked map holds.
void readPhotos(const GraphQLObject &data)
{
    const PhotosQuery::Data typed(data.resultMap());
    if (const auto photos = typed.photos()) {
        (void)photos->after();
        (void)photos->listId();
        if (const auto entries = photos->entries()) {
            for (const auto &entry : *entries) {
                // Each entry may be null on its own; a null entry is skipped rather than read.
                if (entry) {
                    (void)entry->id();
                    (void)entry->width();
                    (void)entry->linkable();
                    if (const auto urls = entry->urls())
                        (void)urls->thumb();
                }
            }
        }
    }
}

// The same walk for random photos, reading the height and wallpaper address of each photo that is
// not null.
void readRandom(const GraphQLObject &data)
{
    const RandomPhotosQuery::Data typed(data.resultMap());
    if (const auto photos = typed.randomPhotos()) {
        for (const auto &photo : *photos) {
            if (photo) {
                (void)photo->id();
                (void)photo->height();
                if (const auto urls = photo->urls())
                    (void)urls->wp();
            }
        }
    }
}

// Lists hold no nested objects here, so only the four plain fields of each non-null list are read.
void readLists(const GraphQLObject &data)
{
    const ListsQuery::Data typed(data.resultMap());
    if (const auto lists = typed.lists()) {
        for (const auto &list : *lists) {
            if (list) {
                (void)list->id();
                (void)list->type();
                (void)list->link();
                (void)list->position();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzInput::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // With no bytes there is no byte to pick the operation with.
    if (size < 1)
        return 0;
    // Pairs an operation's field list with the reader for its typed view; the four mutations have
    // no reader, so their answers are checked but not read.
    struct Operation
    {
        const GraphQLFields &fields;
        void (*read)(const GraphQLObject &);
    };
    const std::array<Operation, 7> operations {{
        {PhotosQuery::Data::fields(), readPhotos},
        {RandomPhotosQuery::Data::fields(), readRandom},
        {ListsQuery::Data::fields(), readLists},
        {CheckinDeviceMutation::Data::fields(), nullptr},
        {UpdateDeviceMutation::Data::fields(), nullptr},
        {CreateReactionMutation::Data::fields(), nullptr},
        {UpdateReactionMutation::Data::fields(), nullptr},
    }};
    // The first byte picks the operation modulo 7: byte 10 gives index 3, the check-in mutation.
    // The remaining bytes are the answer's body.
    const Operation &operation = operations[data[0] % operations.size()];
    const auto result = GraphQLResponse::read(FuzzInput::bytes(data + 1, size - 1), operation.fields);
    // Reading needs both a data object from the response and a reader for the chosen operation.
    if (result.data && operation.read)
        operation.read(*result.data);
    return 0;
}
