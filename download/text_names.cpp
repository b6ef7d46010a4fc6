#include "text_names.h"

#include "string_ids.h"

namespace {

const TextName kTextNames[] = {
    {IDS_DIALOG_CAPTION, "dialog.caption"},
    {IDS_CAPTION_PRODUCT, "dialog.caption_product"},
    {IDS_PERCENT_CAPTION, "dialog.caption_percent"},
    {IDS_SOURCE_LINE, "dialog.source"},
    {IDS_SOURCE_PRODUCT, "dialog.source_product"},
    {IDS_TIME_LEFT_LABEL, "dialog.time_left_label"},
    {IDS_RATE_LABEL, "dialog.rate_label"},
    {IDS_CANCEL_BUTTON, "dialog.cancel"},
    {IDS_RESOLVING_NAME, "status.resolving"},
    {IDS_RESOLVED_NAME, "status.resolved"},
    {IDS_CONNECTING_TO, "status.connecting"},
    {IDS_CONNECTED_TO, "status.connected"},
    {IDS_REDIRECTING_TO, "status.redirecting"},
    {IDS_RETRYING, "status.retrying"},
    {IDS_GETTING_FILE_INFO, "status.file_information"},
    {IDS_RETRIEVING_FILE, "status.retrieving"},
    {IDS_ABORTING, "status.aborting"},
    {IDS_TIME_LEFT, "progress.time_left"},
    {IDS_COPIED_OF, "progress.copied_of"},
    {IDS_SECONDS, "progress.seconds"},
    {IDS_MINUTES, "progress.minutes"},
    {IDS_MINUTES_SECONDS, "progress.minutes_seconds"},
    {IDS_SIZE_BYTES, "progress.bytes"},
    {IDS_SIZE_KB, "progress.kb"},
    {IDS_SIZE_MB, "progress.mb"},
    {IDS_RATE_BYTES, "progress.rate_bytes"},
    {IDS_RATE_KB, "progress.rate_kb"},
    {IDS_FILE_OPEN_ERROR, "error.file_open"},
    {IDS_DOWNLOAD_ERROR, "error.session"},
    {IDS_CONNECT_ERROR, "error.connect"},
    {IDS_NO_VALID_RESPONSE, "error.response"},
    {IDS_NO_VALID_HTTP_RESPONSE, "error.http_response"},
    {IDS_TRANSFER_ERROR, "error.transfer"},
    {IDS_REDIRECT_FAILED, "error.redirect"},
    {IDS_REDIRECT_TOO_LONG, "error.redirect_too_long"},
    {IDS_INSECURE_REDIRECT, "error.insecure_redirect"},
    {IDS_HASH_MISMATCH, "error.sha256"},
    {IDS_SECURE_CONNECTION_IMPOSSIBLE, "error.secure_connection"},
    {IDS_SERVER_ANSWERED, "error.server_answered"},
    {IDS_EVERY_URL_FAILED, "error.every_address"},
    {IDS_URL_FAILURE, "error.address_failure"},
    {IDS_SIGNATURE_MISSING, "error.signature_missing"},
    {IDS_SIGNATURE_MALFORMED, "error.signature_malformed"},
    {IDS_SIGNATURE_UNKNOWN_KEY, "error.signature_unknown_key"},
    {IDS_SIGNATURE_INVALID, "error.signature_invalid"},
    {IDS_SIGNED_NAME_DIFFERS, "error.signed_name"},
    {IDS_SIGNED_SIZE_DIFFERS, "error.signed_size"},
    {IDS_SIGNED_HASH_DIFFERS, "error.signed_hash"},
    {IDS_AUTHENTICODE_UNSIGNED, "error.authenticode_unsigned"},
    {IDS_AUTHENTICODE_ALTERED, "error.authenticode_altered"},
    {IDS_AUTHENTICODE_REFUSED, "error.authenticode_refused"},
    {IDS_AUTHENTICODE_OTHER_SUBJECT, "error.authenticode_publisher"},
    {IDS_SETUP_CAPTION, "setup.caption"},
    {IDS_CANNOT_WRITE_BOX, "setup.cannot_write"},
    {IDS_UNPACK_PREPARING, "unpack.preparing"},
    {IDS_UNPACK_MEMBER, "unpack.member"},
    {IDS_UNPACK_WRITTEN, "unpack.written"},
    {IDS_UNPACK_CANNOT_OPEN, "unpack.cannot_open"},
    {IDS_UNPACK_CANNOT_WRITE, "unpack.cannot_write"},
    {IDS_UNPACK_NO_COUNT, "unpack.no_count"},
    {IDS_UNPACK_ENDS_AFTER, "unpack.ends_after"},
    {IDS_UNPACK_BAD_SIZE, "unpack.bad_size"},
    {IDS_UNPACK_STOPS_AFTER, "unpack.stops_after"},
};

} // namespace

const TextName* TextNames(std::size_t* count)
{
    *count = sizeof kTextNames / sizeof kTextNames[0];
    // The array has static storage, so the pointer stays valid and the caller must not free it.
    return kTextNames;
}

bool FindTextId(const std::string& name, unsigned& id)
{
    // Compares whole names with case, so "dialog.cancel" gives IDS_CANCEL_BUTTON but
    // "Dialog.Cancel" gives nothing. On a miss `id` is left as it was.
    for (const TextName& entry : kTextNames) {
        if (name == entry.name) {
            id = entry.id;
            return true;
        }
    }
    return false;
}
