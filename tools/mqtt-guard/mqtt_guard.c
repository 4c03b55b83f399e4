/*
 * mqtt-guard: a mosquitto 2 plugin for the project channel's broker. Every
 * project-channel message names its sender: a text message in front of the
 * first "!" of its payload, a stream message after the first "!" of its
 * topic ("<project>/<channel>/Stream!<sender>"). The plugin refuses any
 * publish, and any will, whose named sender is not the account the client
 * signed in with, so that no one can speak for another user. Which
 * projects a user may read and write is the broker's ACL file.
 */

#include <stdbool.h>
#include <stddef.h>
#include <string.h>

#include <mosquitto.h>
#include <mosquitto_broker.h>
#include <mosquitto_plugin.h>

static mosquitto_plugin_id_t* guard_id = NULL;

/* The sender a message names, as a pointer into topic or payload. */
static bool named_sender(const char* topic, const void* payload, uint32_t payloadlen, const char** sender,
                         size_t* length) {
    const char* stream = strstr(topic, "Stream!");
    if (stream) {
        const char* bang = strchr(topic, '!');
        *sender = bang + 1;
        *length = strlen(bang + 1);
        return true;
    }
    const char* text = (const char*)payload;
    const void* bang = text ? memchr(text, '!', payloadlen) : NULL;
    if (!bang) return false;
    *sender = text;
    *length = (size_t)((const char*)bang - text);
    return true;
}

/* Whether a message that client would publish names its own account as
   the sender; a refusal is logged. */
static bool speaks_for_itself(struct mosquitto* client, const char* topic, const void* payload,
                              uint32_t payloadlen) {
    const char* user = mosquitto_client_username(client);
    const char* sender = NULL;
    size_t length = 0;
    if (user && topic && named_sender(topic, payload, payloadlen, &sender, &length) && strlen(user) == length &&
        memcmp(user, sender, length) == 0)
        return true;
    mosquitto_log_printf(MOSQ_LOG_NOTICE, "mqtt-guard: refused a message on %s from %s", topic ? topic : "",
                         user ? user : "(anonymous)");
    return false;
}

static int on_message(int event, void* event_data, void* userdata) {
    (void)event;
    (void)userdata;
    const struct mosquitto_evt_message* m = event_data;
    return speaks_for_itself(m->client, m->topic, m->payload, m->payloadlen) ? MOSQ_ERR_SUCCESS
                                                                             : MOSQ_ERR_ACL_DENIED;
}

/* A will is published by the broker itself when its client goes, with no
   message event; the broker asks for write access to its topic first, and
   the will is checked there as a published message is. Every other
   question (reading, subscribing, the projects a user belongs to) is left
   to the ACL file. */
static int on_acl_check(int event, void* event_data, void* userdata) {
    (void)event;
    (void)userdata;
    const struct mosquitto_evt_acl_check* a = event_data;
    if (a->access != MOSQ_ACL_WRITE) return MOSQ_ERR_PLUGIN_DEFER;
    return speaks_for_itself(a->client, a->topic, a->payload, a->payloadlen) ? MOSQ_ERR_PLUGIN_DEFER
                                                                             : MOSQ_ERR_ACL_DENIED;
}

int mosquitto_plugin_version(int supported_version_count, const int* supported_versions) {
    for (int i = 0; i < supported_version_count; i++)
        if (supported_versions[i] == 5) return 5;
    return -1;
}

int mosquitto_plugin_init(mosquitto_plugin_id_t* identifier, void** userdata, struct mosquitto_opt* options,
                          int option_count) {
    (void)userdata;
    (void)options;
    (void)option_count;
    guard_id = identifier;
    const int rc = mosquitto_callback_register(guard_id, MOSQ_EVT_MESSAGE, on_message, NULL, NULL);
    return rc != MOSQ_ERR_SUCCESS ? rc : mosquitto_callback_register(guard_id, MOSQ_EVT_ACL_CHECK, on_acl_check, NULL, NULL);
}

int mosquitto_plugin_cleanup(void* userdata, struct mosquitto_opt* options, int option_count) {
    (void)userdata;
    (void)options;
    (void)option_count;
    mosquitto_callback_unregister(guard_id, MOSQ_EVT_ACL_CHECK, on_acl_check, NULL);
    return mosquitto_callback_unregister(guard_id, MOSQ_EVT_MESSAGE, on_message, NULL);
}
