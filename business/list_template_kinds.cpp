/*
 * Turns a template kind into its row of one fixed table, using the kind's numeric value as the
 * index, so the rows must stand in the order of the enum values. The table is built on the first
 * call and shared by later ones, so a returned reference stays good while the program runs. A row
 * with a null loader tells the caller to get its records elsewhere or not at all.
 */
#include "business/list_template_kinds.h"

#include "cloud/business_procedures.h"

#include <array>

namespace kv {

const TListTemplateKind& ListTemplateKind(TFormTemplate ATemplate) {
    // The size is tied to the last kind: a surplus row does not compile, while a forgotten one
    // leaves blank rows at the end.
    static const std::array<TListTemplateKind, ftPollquizs + 1> kinds = {{
        {QString(), QString(), nullptr},
        {QStringLiteral("Item"), QStringLiteral("ITEMS"), &ListProjectItems},
        {QStringLiteral("Product"), QStringLiteral("PRODUCTS"), &ListProjectProducts},
        {QStringLiteral("Customer"), QStringLiteral("CUSTOMERS"), &ListProjectCustomers},
        {QStringLiteral("Task"), QStringLiteral("TASKS"), &ListProjectTasks},
        {QStringLiteral("Employee"), QStringLiteral("EMPLOYEES"), &ListProjectEmployees},
        {QStringLiteral("Thread"), QStringLiteral("THREADS"), &ListProjectThreads},
        {QStringLiteral("TType"), QStringLiteral("TYPES"), &ListProjectTTypes},
        {QStringLiteral("Member"), QStringLiteral("MEMBERS"), &ListProjectMembers},
        {QStringLiteral("Group"), QStringLiteral("GROUPS"), &ListProjectGroups},
        {QStringLiteral("Master"), QStringLiteral("MASTERS"), &ListProjectMasters},
        {QStringLiteral("Activity"), QStringLiteral("ACTIVITIES"), &ListProjectActivities},
        {QString(), QStringLiteral("THREADDETAILS"), nullptr},
        // Custom lists take their records from the open parameters.
        {QStringLiteral("Custom"), QStringLiteral("BaseCustoms"), nullptr},
        // The threads view lists threads too.
        {QStringLiteral("Thread"), QStringLiteral("THREADSVIEW"), &ListProjectThreads},
        {QStringLiteral("Pollquiz"), QStringLiteral("POLLQUIZS"), &ListProjectPollquizs},
    }};
    const int index = static_cast<int>(ATemplate);
    return kinds[index >= 0 && index < int(kinds.size()) ? index : 0];
}

} // namespace kv
