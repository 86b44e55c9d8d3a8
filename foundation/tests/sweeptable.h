// The tables of the fault sweeps: a test suite whose name ends in "Sweep" fills one cell per case
// (row × column) and prints its table when RYX_SWEEP_TABLES is set. RYX_SWEEP_FULL=1 asks a sweep
// for its whole size; without it a sweep runs the part that the test suite can afford.
// scripts/sweep.sh runs every such suite with both set.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// A cell that holds reads "ok"; any other text is what went wrong, short ("file changed", "crash").
// A sweep may name further words of its own for a cell that holds ("comes back", "named") and for a
// case that cannot be made ("the host has none"), which then count as "ok" and "-" do.
class SweepTable
{
public:
    SweepTable(std::string title, std::string rowHeading) : m_title(std::move(title)), m_rowHeading(std::move(rowHeading)) {}
    ~SweepTable() { Print(); }
    SweepTable(const SweepTable&) = delete;
    SweepTable& operator=(const SweepTable&) = delete;

    static bool Full()
    {
        const char* full = std::getenv("RYX_SWEEP_FULL");
        return full && *full && std::string(full) != "0";
    }
    static bool Printing()
    {
        const char* tables = std::getenv("RYX_SWEEP_TABLES");
        return tables && *tables && std::string(tables) != "0";
    }

    // Rows and columns keep the order in which they first appear.
    void Set(const std::string& row, const std::string& column, const std::string& cell)
    {
        Index(m_rows, row);
        Index(m_columns, column);
        m_cells[{row, column}] = cell;
    }
    void Ok(const std::string& row, const std::string& column) { Set(row, column, "ok"); }
    // Columns in this order, before any cell sets them.
    void Columns(const std::vector<std::string>& columns)
    {
        for (const std::string& column : columns)
            Index(m_columns, column);
    }
    void Holding(std::vector<std::string> words) { m_holding = std::move(words); }
    // Columns that report (counts, sizes) rather than judge: their cells never fail.
    void Informative(std::vector<std::string> columns) { m_informative = std::move(columns); }
    void NotApplicable(std::vector<std::string> words) { m_notApplicable = std::move(words); }
    // True for a cell that holds or marks a case that cannot be made.
    bool Passes(const std::string& cell) const
    {
        if (cell == "ok" || cell == "-") return true;
        for (const std::vector<std::string>* words : {&m_holding, &m_notApplicable})
            for (const std::string& word : *words)
                if (cell == word) return true;
        return false;
    }
    // The text of a cell, "" when it was never set.
    std::string Cell(const std::string& row, const std::string& column) const
    {
        const auto found = m_cells.find({row, column});
        return found == m_cells.end() ? std::string() : found->second;
    }

    size_t Cases() const
    {
        size_t n = 0;
        for (const auto& [key, cell] : m_cells)
            n += !IsInformative(key.second);
        return n;
    }
    size_t Failures() const
    {
        size_t n = 0;
        for (const auto& [key, cell] : m_cells)
            n += !IsInformative(key.second) && !Passes(cell);
        return n;
    }

    // Once, at the end: a Markdown table, then the count of cases and of failures.
    void Print()
    {
        if (m_printed || !Printing() || m_cells.empty()) return;
        m_printed = true;
        std::string out = "\n### " + m_title + "\n\n| " + m_rowHeading + " |";
        for (const std::string& column : m_columns)
            out += " " + column + " |";
        out += "\n|---|";
        for (size_t i = 0; i < m_columns.size(); ++i)
            out += "---|";
        out += "\n";
        for (const std::string& row : m_rows)
        {
            out += "| " + row + " |";
            for (const std::string& column : m_columns)
            {
                const auto cell = m_cells.find({row, column});
                out += " " + (cell == m_cells.end() ? std::string("-") : cell->second) + " |";
            }
            out += "\n";
        }
        out += "\n" + std::to_string(Cases()) + " cases, " + std::to_string(Failures()) + " failing\n";
        std::fputs(out.c_str(), stdout);
        std::fflush(stdout);
    }

private:
    bool IsInformative(const std::string& column) const
    {
        for (const std::string& informative : m_informative)
            if (informative == column) return true;
        return false;
    }
    static void Index(std::vector<std::string>& list, const std::string& name)
    {
        for (const std::string& known : list)
            if (known == name) return;
        list.push_back(name);
    }

    std::string m_title;
    std::string m_rowHeading;
    std::vector<std::string> m_rows;
    std::vector<std::string> m_columns;
    std::map<std::pair<std::string, std::string>, std::string> m_cells;
    std::vector<std::string> m_holding;
    std::vector<std::string> m_notApplicable;
    std::vector<std::string> m_informative;
    bool m_printed = false;
};
