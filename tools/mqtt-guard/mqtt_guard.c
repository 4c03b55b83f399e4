/*
 * mqtt-guard: a mosquitto 2 plugin for the project channel's broker. Every
 * project-channel message names its sender: a text message in front of the
 * first "!" of its payload, a stream message after the first "!" of its
 * topic ("<project>/<channel>/Stream!<sender>"). The plugin refuses any
 * publish whose named sender is not the account the client signed in with,
 * so that no one can speak for another user. Which projects a user may
 * read and write is the broker's ACL file.
 */

#include <stdbool.h>
#include <stddef.h>
#include <string.h>

#include <mosquitto.h>
#include <mosquitto_broker.h>
#include <mosquitto_plugin.h>

static mosquitto_plugin_id_t* guard_id = NULL;

/* The sender a message names, as a pointer into topic or payload. */
static bool named_sender(const struct mosquitto_evt_message* m, const char** sender, size_t* length) {
    const char* stream = strstr(m->topic, "Stream!");
    if (stream) {
        const char* bang = strchr(m->topic, '!');
        *sender = bang + 1;
        *length = strlen(bang + 1);
        return true;
    }
    const char* payload = (const char*)m->payload;
    const void* bang = payload ? memchr(payload, '!', m->payloadlen) : NULL;
    if (!bang) return false;
    *sender = payload;
    *length = (size_t)((const char*)bang - payload);
    return true;
}

static int on_message(int event, void* event_data, void* userdata) {
    (void)event;
    (void)userdata;
    struct mosquitto_evt_message* m = event_data;
    const char* user = mosquitto_client_username(m->client);
    const char* sender = NULL;
    size_t length = 0;
    if (user && named_sender(m, &sender, &length) && strlen(user) == length &&
        memcmp(user, sender, length) == 0)
        return MOSQ_ERR_SUCCESS;
    mosquitto_log_printf(MOSQ_LOG_NOTICE, "mqtt-guard: refused a message on %s from %s", m->topic,
                         user ? user : "(anonymous)");
    return MOSQ_ERR_ACL_DENIED;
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
    return mosquitto_callback_register(guard_id, MOSQ_EVT_MESSAGE, on_message, NULL, NULL);
}

int mosquitto_plugin_cleanup(void* userdata, struct mosquitto_opt* options, int option_count) {
    (void)userdata;
    (void)options;
    (void)option_count;
    return mosquitto_callback_unregister(guard_id, MOSQ_EVT_MESSAGE, on_message, NULL);
}
