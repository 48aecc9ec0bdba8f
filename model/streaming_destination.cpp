/*
 * Gives streaming destinations their stored record form and starting values, and pads a list of
 * them up to five.
 */
#include "model/streaming_destination.h"

#include "model/json_fields.h"

namespace kvn {

KVN_RECORD(StreamingDestination, destination, url, key, username, password, userAgent,
           useStream1Quality, quality, application, hwEncoder)

StreamingDestination defaultDestination(bool custom)
{
    StreamingDestination d;
    d.destination = custom ? "Custom RTMP Server" : "None";
    d.useStream1Quality = !custom;
    return d;
}

void fillDestinations(std::vector<StreamingDestination>& destinations)
{
    // A list of five or more is left as it is, never cut.
    while (destinations.size() < 5)
        destinations.push_back(defaultDestination(destinations.empty()));
}

}  // namespace kvn
